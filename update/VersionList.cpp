/*
 * Picks the product's version out of a downloaded list and compares versions as numbers, not as
 * text. versionInList() yields raw text, which isNewer() passes through versionNumbers(), so
 * malformed text ends as "not newer".
 */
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
    // In "orvanto:1.6.1:" the scan starts at position 9 and takes 9 to 13; the closing ":" at 14
    // is not taken.
    while (p < last && at(p) != QLatin1Char(':')) {
        version += at(p);
        ++p;
    }
    return version;
}

std::optional<std::vector<quint32>> versionNumbers(const QString& version)
{
    // Bounds keep an odd list from making a huge settings key or an overflowing number.
    constexpr int kMaxParts = 8;
    // Nine digits give at most 999999999, which fits quint32; ten could overflow.
    constexpr int kMaxDigits = 9;
    // Starting with one zero, and adding one per dot, makes an empty part 0: "1..2" gives 1, 0, 2.
    std::vector<quint32> numbers{0};
    int digits = 0;
    bool anyDigit = false;
    for (const QChar c : version) {
        if (c == QLatin1Char('.')) {
            if (int(numbers.size()) == kMaxParts)
                return std::nullopt;
            numbers.push_back(0);
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digits > kMaxDigits)
                return std::nullopt;
            numbers.back() = numbers.back() * 10 + quint32(c.unicode() - '0');
            anyDigit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return numbers;
}

bool isNewer(const QString& version, const QString& runningText)
{
    const auto offered = versionNumbers(version);
    const auto running = versionNumbers(runningText);
    if (!offered || !running)
        return false;
    // 1.10.0 beats 1.9.9 at the second number, as 10 is more than 9; 1.6 and 1.6.0 are equal, so
    // neither is newer.
    const size_t parts = std::max(offered->size(), running->size());
    for (size_t i = 0; i < parts; ++i) {
        const quint32 a = i < offered->size() ? (*offered)[i] : 0;
        const quint32 b = i < running->size() ? (*running)[i] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace update
