// The version list as the update check reads it: the maker's text (or an attacker's) is scanned for
// the product's entry and its version compared with the running one.
#include "update/VersionList.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The control hands the list over as Latin-1 text; at most 64 KB ever arrives.
    if (size > 64 * 1024)
        return 0;
    const QString list = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString version = update::versionInList(list);
    if (version.size() > list.size() || version.contains(QLatin1Char(':')))
        std::abort();
    const bool offered = update::isNewer(version, QStringLiteral("1.6.0"));
    // Only digits and dots are ever offered, so the text is safe as a settings key and in a box.
    if (offered) {
        for (const QChar c : version)
            if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                std::abort();
        if (!update::versionNumbers(version) || update::isNewer(QStringLiteral("1.6.0"), version))
            std::abort();
    }
    return 0;
}
