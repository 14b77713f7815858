/*
 * Finds the program registered for .HTM files by asking about a temporary page, then starts it
 * with the wanted address.
 */
#include "update/Linkup.h"

#include <QFile>

namespace update {

QString Linkup::tempPage() const { return m_home + QStringLiteral("/temphtm.HTM"); }

void Linkup::linkup(const QString& address)
{
    QString buffer(255, QLatin1Char(' '));
    const QString page = tempPage();
    {
        // The block closes the file before FindExecutable is given its path.
        QFile file(page);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("\"<HTML> <\\HTML>\"\r\n");
    }
    QString found;
    const int result = m_desktop.FindExecutable(page, found);
    // Both shell calls follow the Windows rule that results above 32 mean success and the rest are
    // error codes.
    if (result > 32)
        buffer = found;
    const QString browser = buffer.trimmed();
    // Removed before the result is judged, so the page goes on either outcome.
    QFile::remove(page);
    if (result <= 32) {
        m_dialogs.messageBox(QStringLiteral("Could not find associated browser!"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, QStringLiteral("BROWSER NOT FOUND"));
        return;
    }
    if (m_desktop.ShellExecute(QStringLiteral("open"), browser, address) <= 32)
        m_dialogs.messageBox(QStringLiteral("Web Page not Opened"), platform::MsgIcon::Exclamation,
                             platform::MsgButtons::Ok, QStringLiteral("URL FAILED"));
}

} // namespace update
