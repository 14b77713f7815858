/*
 * Holds the three version numbers and joins them with dots, at present as 1.6.0.
 */
#pragma once

#include <QString>

namespace shell {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 6;
inline constexpr int kVersionRevision = 0;

inline QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

} // namespace shell
