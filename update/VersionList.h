#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace update {

// The version text of the product's entry in the version list: after the key "orvanto" (any case),
// past the next ":", up to the closing ":". Empty when there is no entry.
QString versionInList(const QString& list);

// The numbers of a version text ("1.10.0" gives 1, 10, 0; an empty part counts 0). Nothing when the
// text is not digits and dots, holds no digit, or has a part too long to be a version number.
std::optional<std::vector<quint32>> versionNumbers(const QString& version);

// Whether the version text names a version newer than the running one, comparing number by number
// (missing trailing parts count 0). A text that is not a version is never newer.
bool isNewer(const QString& version, const QString& runningText);

} // namespace update
