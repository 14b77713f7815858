#pragma once

#include <QString>

namespace update {

// The version text of the product's entry in the version list: after the key "orvanto" (any case),
// past the next ":", up to the closing ":". Empty when there is no entry.
QString versionInList(const QString& list);

// Whether the version text is one to offer to a program at runningText / runningDigits.
bool isNewer(const QString& version, const QString& runningText, const QString& runningDigits);

} // namespace update
