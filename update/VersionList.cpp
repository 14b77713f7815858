#include "update/VersionList.h"

namespace update {

QString versionInList(const QString& list)
{
    // Positions count from 1 as the list is scanned; the lower-cased copy keeps them.
    const qsizetype found = list.toLower().indexOf(QLatin1String("orvanto"));
    if (found < 0)
        return {};
    const qsizetype last = list.size();
    qsizetype p = found + 1;
    auto at = [&](qsizetype pos) { return list.at(pos - 1); };
    while (at(p) != QLatin1Char(':') && p < last)
        ++p;
    ++p;
    QString version;
    while (p < last && at(p) != QLatin1Char(':')) {
        version += at(p);
        ++p;
    }
    return version;
}

bool isNewer(const QString& version, const QString& runningText, const QString& runningDigits)
{
    if (version == runningText)
        return false;
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    // Compared as text, by character code.
    return !(QString::compare(runningDigits, digits, Qt::CaseSensitive) > 0);
}

} // namespace update
