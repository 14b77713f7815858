/*
 * Keeps caller records as plain files in one folder and passes popup, counter and refresh requests
 * to optional hooks. Logged calls are appended to a text file, names and pictures are looked up by
 * number, and new messages get the first free slot. Nothing is cached, so each lookup sees the
 * files as they are at that moment.
 */
#include "FolderCallRecords.h"

#include "platform/Files.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QLocale>

namespace calls {

using platform::Files;

QString FolderCallRecords::logLine(const QString& callerText) const
{
    // Read once, so date and time belong together even around midnight. The date follows the
    // system's language, while the time keeps one form, such as 3:07:09 PM.
    const QDateTime now = m_clock.now();
    return Files::singleLine(callerText) + QStringLiteral(", on ") +
           QLocale::system().toString(now.date(), QLocale::LongFormat) + QStringLiteral(", at ") +
           QLocale(QLocale::English).toString(now.time(), QStringLiteral("h:mm:ss AP"));
}

void FolderCallRecords::logCallers(const QStringList& callerTexts)
{
    const QString path = Files::resolve(Files::join(m_folder, QStringLiteral("calls.txt")));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        for (const QString& text : callerTexts)
            file.write((logLine(text) + QStringLiteral("\r\n")).toUtf8());
    }
    // Closed before the hook runs, so that a refresh reading the file finds the new lines. The
    // hook runs even when the file could not be opened.
    file.close();
    if (refreshCallsList)
        refreshCallsList();
}

void FolderCallRecords::logKeyed(const QString& number)
{
    logCallers({QStringLiteral(" keyed - ") + number});
}

std::optional<QString> FolderCallRecords::contactName(const QString& number)
{
    // Every line contains the empty string, so an empty number would match the first one.
    if (number.isEmpty())
        return std::nullopt;
    const auto dir = Files::findExisting(Files::join(m_folder, QStringLiteral("directory.ini")));
    if (!dir)
        return std::nullopt;
    for (const QString& line : Files::readLines(*dir)) {
        // The number may stand anywhere in the line and the first match wins. A matching line
        // without a comma gives an empty name, which differs from no match at all.
        if (line.contains(number, Qt::CaseInsensitive)) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            return comma < 0 ? QString() : line.mid(comma + 1);
        }
    }
    return std::nullopt;
}

QString FolderCallRecords::picturePath(const QString& number)
{
    if (!number.isEmpty()) {
        if (auto own = Files::findExisting(Files::join(m_folder, Files::safeNamePart(number) + QStringLiteral(".gif")))) {
            // A picture that exists but cannot be decoded also falls back to the default.
            if (QImageReader(*own).canRead())
                return *own;
        }
    }
    return Files::resolve(Files::join(m_folder, QStringLiteral("default.gif")));
}

void FolderCallRecords::showPopup(const QString& picture, const QString& caption)
{
    if (onShowPopup)
        onShowPopup(picture, caption);
}

void FolderCallRecords::closePopup()
{
    if (onClosePopup)
        onClosePopup();
}

void FolderCallRecords::showNewCallCount(int count)
{
    if (onNewCallCount)
        onNewCallCount(count);
}

void FolderCallRecords::checkmessages()
{
    if (onCheckmessages)
        onCheckmessages();
}

QString FolderCallRecords::reserveNewMessage(const QString& callerNumber)
{
    for (int n = 1; n <= 98; ++n) {
        // The dash after the slot number keeps slot 1 apart from 10. With slot 1 taken, the name
        // starts with "1-2-". No file is created here, and an empty result means all 98 slots are
        // taken.
        if (Files::listPattern(m_folder, QStringLiteral("1-%1-*.wav").arg(n)).isEmpty())
            return Files::join(m_folder, QStringLiteral("1-%1-").arg(n) + Files::safeNamePart(callerNumber) +
                                             QStringLiteral(".wav"));
    }
    return {};
}

} // namespace calls
