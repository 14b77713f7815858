/*
 * Finds, counts and renumbers message files named prefix-number-rest.wav in one folder. The names
 * carry all the information: the number gives the place in the sequence and the rest holds the
 * caller's text. Held numbers are not handed out for playing or as free, and closeUp() moves
 * nothing onto or past them.
 */
#include "records/MessageStore.h"

#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>

namespace records {

std::optional<QString> MessageStore::message(int n) const
{
    // The dash after the number keeps message 1 from matching the files of message 12.
    const QString pattern = QString::number(m_prefix) + QLatin1Char('-') + QString::number(n) + QStringLiteral("-*.wav");
    for (const QString& name : platform::Files::listPattern(m_folder, pattern)) {
        const QString path = platform::Files::join(m_folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> MessageStore::playable(int n) const
{
    if (held(n))
        return std::nullopt;
    return message(n);
}

int MessageStore::count() const
{
    // Counts up to the first gap: with 1, 2 and 4 taken the result is 2.
    int n = 1;
    while (n <= kMaxMessages && taken(n))
        ++n;
    return n - 1;
}

std::optional<int> MessageStore::firstFree() const
{
    for (int k = 1; k <= kMaxMessages; ++k) {
        if (!taken(k) && !held(k))
            return k;
    }
    return std::nullopt;
}

QString MessageStore::pathFor(int n, const QString& rest) const
{
    return platform::Files::join(m_folder, QString::number(m_prefix) + QLatin1Char('-') + QString::number(n) +
                                               QLatin1Char('-') + platform::Files::safeNamePart(rest));
}

void MessageStore::closeUp() const
{
    // With messages 1, 3 and 4 and none held, 3 moves to 2 and then 4 to 3. If 3 is held instead,
    // next becomes 4 and message 4 stays.
    int next = 1; // the lowest number a message may move down to
    for (int j = 1; j <= kMaxMessages; ++j) {
        if (held(j)) {
            next = j + 1;
            continue;
        }
        const auto path = message(j);
        if (!path)
            continue;
        if (next < j) {
            const QString target = pathFor(next, rest(QFileInfo(*path).fileName()));
            if (QFileInfo::exists(target) || !QFile::rename(*path, target)) {
                // The message keeps its number, so later ones may only move down to places after
                // it and the order is preserved.
                next = j + 1;
                continue;
            }
        }
        ++next;
    }
}

QString MessageStore::rest(const QString& fileName)
{
    // "1-3-555-12.wav" gives "555-12.wav"; dashes after the second belong to the rest.
    const qsizetype first = fileName.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : fileName.indexOf(QLatin1Char('-'), first + 1);
    return second < 0 ? QString() : fileName.mid(second + 1);
}

QString MessageStore::callerField(const QString& fileName)
{
    const QString r = rest(fileName);
    const qsizetype dot = r.indexOf(QLatin1Char('.'));
    return dot < 0 ? r : r.left(dot);
}

QString MessageStore::safeCallerField(const QString& callerText)
{
    QString field = platform::Files::safeNamePart(callerText);
    // callerField() stops at the first dot, so a dot in the caller's text would cut it short when
    // read back.
    field.replace(QLatin1Char('.'), QLatin1Char('_'));
    int bytes = 0;
    qsizetype end = 0;
    while (end < field.size()) {
        // A surrogate pair is measured and kept as one step, so the byte limit never cuts a
        // character in half.
        const qsizetype step = field[end].isHighSurrogate() && end + 1 < field.size() ? 2 : 1;
        const int size = int(field.mid(end, step).toUtf8().size());
        if (bytes + size > kMaxCallerFieldBytes)
            break;
        bytes += size;
        end += step;
    }
    field.truncate(end);
    return field;
}

} // namespace records
