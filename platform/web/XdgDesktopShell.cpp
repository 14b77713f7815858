#include "platform/web/XdgDesktopShell.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform::web {

DesktopShell::OpenResult XdgDesktopShell::openUrl(const QString& address)
{
    const QString opener = QStandardPaths::findExecutable(m_opener);
    if (opener.isEmpty())
        return OpenResult::NoOpener;
    // Detached: some openers stay until the browser closes, and the browser outlives us.
    return QProcess::startDetached(opener, {address}) ? OpenResult::Opened : OpenResult::Failed;
}

bool XdgDesktopShell::startProgram(const QString& path) { return QProcess::startDetached(path, {}); }

} // namespace platform::web
