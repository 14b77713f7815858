#pragma once

#include <QByteArray>
#include <QString>

namespace update {

// What the maker signs for an update: the line "orvantoupdate <version>" and LF, then the program's
// bytes. Binding the version text to the bytes stops an older signed program being offered as new.
QByteArray signedPrefix(const QString& version);

// True when signature is a valid Ed25519ph (pre-hashed, multi-part) signature, by the key (64 hex
// digits), of the version's prefix followed by bytes.
bool signedBy(const QString& version, const QByteArray& bytes, const QByteArray& signature, const QString& publicKeyHex);

} // namespace update
