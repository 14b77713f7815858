#pragma once

#include <QByteArray>
#include <QString>

namespace update {

// True when signature is a valid Ed25519 detached signature of bytes by the key (64 hex digits).
bool signedBy(const QByteArray& bytes, const QByteArray& signature, const QString& publicKeyHex);

} // namespace update
