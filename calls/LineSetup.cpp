/*
 * Takes the user's pick in the device box through closing the old line, storing the choice and
 * opening the new one, then tells the user how it went. The pick handler runs START itself and
 * reads the outcome from the line's active state and from m_openResult, which START fills. A
 * separate re-arming step closes and reopens the line when either privilege is gone. All of it
 * works on the one shared set of line controls.
 */
#include "calls/LineSetup.h"

#include <QComboBox>

namespace calls {

LineSetup::LineSetup(platform::line::LineControls& controls, QComboBox* lineDeviceCombo, character::Sayer& sayer,
                     settings::SettingsStore& settings, platform::Dialogs& dialogs, const CallHooks& hooks)
    : m_controls(controls), m_box(lineDeviceCombo), m_sayer(sayer), m_settings(settings), m_dialogs(dialogs),
      m_hooks(hooks)
{
    if (m_box) {
        m_box->setToolTip(QStringLiteral(
            "Select the modem you wish to use from this list. The modem will be initialised after selection"));
        // The placeholder shows only while no row is current, so it needs no row of its own that
        // would shift the device indexes.
        m_box->setPlaceholderText(QString::fromLatin1(kInitialText));
        // Only a user's pick runs the click; code that sets the text or index does not.
        QObject::connect(m_box, &QComboBox::activated, m_box, [this](int index) { onLineDeviceComboClicked(index); });
    }
}

void LineSetup::onLineDeviceComboClicked(int index)
{
    auto& line = m_controls.line;
    // The old device has to be closed before another ID is set. An error on closing is treated as
    // fatal: both stored modem settings are removed, the end-process hook runs, and the new pick
    // is not taken up.
    if (line.DeviceActive()) {
        line.setDeviceActive(false);
        if (line.LastError() != 0) {
            m_sayer.say(QStringLiteral(
                "Sorry, your modem does not seem to be compatible. Please try to get the latest drivers!"));
            m_dialogs.messageBox(
                QStringLiteral("Sorry, there is a problem with your modem. This could be because it is not a VOICE "
                               "modem or that it is not 100% TAPI compliant, or you need to download the latest "
                               "drivers or that you simply need to re boot your computer."),
                platform::MsgIcon::Critical, platform::MsgButtons::Ok, platform::Dialogs::applicationTitle());
            m_settings.remove(QString::fromLatin1(settings::keys::kApp), QString::fromLatin1(settings::keys::modem.section),
                              QString::fromLatin1(settings::keys::modem.name));
            m_settings.remove(QString::fromLatin1(settings::keys::kApp),
                              QString::fromLatin1(settings::keys::modemname.section),
                              QString::fromLatin1(settings::keys::modemname.name));
            if (m_hooks.endProcess)
                m_hooks.endProcess();
            // Needed even after the hook, which may be empty or may come back; the new device must
            // not be opened then.
            return;
        }
    }
    // The row number is used directly as the device ID, so the box must list the devices in the
    // line's own order. The ID is then read back, so that the box and the settings hold what the
    // line reports; setCurrentIndex does not emit activated, so this handler is not run again.
    line.setDeviceID(index);
    if (m_box)
        m_box->setCurrentIndex(line.DeviceID());
    m_settings.set(settings::keys::modem, QString::number(line.DeviceID()));
    m_settings.set(settings::keys::modemname, line.DeviceName());
    onStartButtonClicked();
    if (line.DeviceActive()) {
        m_sayer.say(QStringLiteral("The modem you selected, is okay!"));
        return;
    }
    // Said to be okay only when it is: otherwise the user learns why the line did not open.
    const long error = m_openResult != 0 ? m_openResult : line.DeviceLastError();
    m_dialogs.messageBox(openFailure(error), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         platform::Dialogs::applicationTitle());
}

// Builds one sentence from a fixed opening, a reason and a full stop. Code 103 gives "The modem
// you selected could not be opened: the registrar cannot be reached."; a code without a case, such
// as 7, is shown as a number.
QString LineSetup::openFailure(long error)
{
    QString why;
    switch (error) {
    // The codes the SIP lines report (see the README).
    case 101:
        why = QStringLiteral("another program uses its network port");
        break;
    case 102:
        why = QStringLiteral("the registrar refused the account (check the user and the password)");
        break;
    case 103:
        why = QStringLiteral("the registrar cannot be reached");
        break;
    case 104:
        why = QStringLiteral("the network is gone");
        break;
    default:
        why = QStringLiteral("the line reported error %1").arg(error);
        break;
    }
    return QStringLiteral("The modem you selected could not be opened: ") + why + QLatin1Char('.');
}

void LineSetup::onStartButtonClicked()
{
    auto& c = m_controls;
    c.line.setDeviceActive(true);
    // Read straight after the open, because the calls below also go to the line and could replace
    // its last error.
    m_openResult = c.line.LastError();
    if (c.line.WavePlayDeviceAvailable())
        c.play.setDeviceID(c.line.WavePlayDeviceID());
    if (c.line.PhoneDeviceAvailable())
        c.phone.setDeviceID(c.line.PhoneDeviceID());
    if (c.line.WaveRecordDeviceAvailable())
        c.record.setDeviceID(c.line.WaveRecordDeviceID());
    if (c.line.DeviceActive()) {
        // Playback volume control is switched off for a provider whose info contains this text in
        // any letter case, and on for the others. The info is asked only of a device that did
        // open.
        const bool universal =
            c.line.DeviceProviderInfo().contains(QLatin1String("Universal Modem Driver"), Qt::CaseInsensitive);
        c.play.setVolumeEnabled(!universal);
    }
    c.line.setPrivilegeMonitor(true);
    c.line.setPrivilegeOwner(true);
    c.line.setCallMonitorMediaModesMediaModes(0);
    c.line.setCallMonitorMediaModesActive(true);
}

void LineSetup::rearmPrivileges()
{
    auto& line = m_controls.line;
    // Without this early return the line would be closed and reopened on every timer tick. Losing
    // just one of the two privileges is enough to go on.
    if (line.PrivilegeOwner() && line.PrivilegeMonitor())
        return;
    // The privileges are set while the device is closed, and the reopening follows them.
    // m_openResult keeps the value from the last START.
    line.setDeviceActive(false);
    line.setPrivilegeOwner(true);
    line.setPrivilegeMonitor(true);
    line.setDeviceActive(true);
}

} // namespace calls
