/*
 * Runs the exit in a fixed order: a download can refuse it before anything is touched, then the
 * call, the tray icon, the stored position and the line are dealt with, and ending the process
 * comes last.
 */
#include "shell/ShutDown.h"

#include "shell/Twips.h"
#include "shell/MainWindow.h"

namespace shell {

bool ShutDown::run(bool mayRefuse)
{
    if (mayRefuse && m_ports.update->downloading()) {
        m_ports.sayer->say(QStringLiteral("I`m downloading, please wait!"));
        m_ctx.dialogs.messageBox(QStringLiteral("I`m still downloading. Please wait until I have finished."),
                                 platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return true;
    }
    m_ports.call->standby();
    m_ports.tray->unload();
    // The next start uses the position from before expanding moved the window up.
    if (m_w.movedUp())
        m_ctx.store.write(QLatin1String(settings::keys::kAppPosition), QLatin1String(settings::keys::kData), QLatin1String(settings::keys::frmy.name),
                          decimalText(m_w.topBeforeMove()));
    m_w.setCursor(Qt::WaitCursor);
    m_ports.line->close();
    if (m_ctx.endProcess)
        m_ctx.endProcess();
    // Reached when endProcess is empty or returns; false says the exit was not refused.
    return false;
}

} // namespace shell
