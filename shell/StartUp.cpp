/*
 * Turns the stored settings and the shell's ports into a working main window. The numbered steps
 * run once from top to bottom, with private helpers for the longer ones. Values flow from the
 * settings store into the page widgets, and ticking a box or clicking the start button also fires
 * that widget's own signals on the way. The device list has to be filled before the stored line is
 * looked up in it. A line that cannot be found leads to the first-run prompt, but the steps after
 * it still run.
 */
#include "shell/StartUp.h"

#include "platform/Files.h"
#include "platform/Registry.h"
#include "shell/Version.h"
#include "shell/WindowPlacement.h"
#include "shell/MainWindow.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace shell {

namespace {
const QString kTrue = QStringLiteral("True");

// An option stored as off leaves the box as it is, so the boxes are expected to begin unticked.
void tickWhen(QCheckBox* box, bool on)
{
    // Start-up only ever ticks; ticking runs the box's own handler.
    if (on)
        box->setChecked(true);
}

// A stored number, or nothing when the text is not a number.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

void StartUp::run()
{
    settings::SettingsStore& store = m_ctx.store;
    MainWindowControls& c = m_w.controls();

    windowPosition(); // 1
    // Must come before step 6, which searches the combo box filled here.
    deviceList(); // 2
    m_ports.call->setAnonymousCaller(true); // 3
    m_ports.call->setCallerNumber(QString());
    m_ports.call->setCallLogged(false);
    m_ports.line->setTranslatePhoneNumber(true); // 4
    m_ports.line->setCallerIdMaskNumber(QStringLiteral(";0;*"));
    // Set before step 6, because a first run turns to page 1 and that choice has to last.
    c.pageTabs->setCurrentIndex(0); // 5
    firstRunOrLine(); // 6
    m_ports.character->setGestureCount(1); // 7
    restoreOptions(); // 8, 9
    m_ports.call->setCallAbandoned(true); // 10
    m_ports.records->tidyMessages();
    m_ports.records->checkMessages(); // 11
    c.calls.recentCallsBox->clear(); // 12
    m_ports.records->fillCallsList();
    m_ports.call->setNewCallCount(0); // 13
    m_ports.records->loadContacts(); // 14

    AgentPage& ag = c.agent; // 15
    tickWhen(ag.noCharacterCheck, store.isTrue(settings::keys::noagent));
    tickWhen(ag.hideCharacterCheck, store.isTrue(settings::keys::charhide));
    tickWhen(ag.balloonCheck, store.isTrue(settings::keys::balloon));
    ag.volumeBox->setText(store.get(settings::keys::vol)); // 16

    Settings2Page& s2 = c.settings2; // 17
    tickWhen(s2.interrogateWithheldCheck, store.isTrue(settings::keys::answithheld));
    tickWhen(s2.interrogateUnavailableCheck, store.isTrue(settings::keys::ansunavailable));
    tickWhen(s2.interrogateNoCallerIdCheck, store.isTrue(settings::keys::noid));
    tickWhen(s2.interrogateAllCheck, store.isTrue(settings::keys::ansall));
    s2.transferSecondsBox->setText(store.get(settings::keys::transfer)); // 18

    // Row i shows the file for kAudioKeys[i], so the page needs at least as many rows as there are
    // keys, in the same order.
    for (size_t i = 0; i < settings::keys::kAudioKeys.size(); ++i) // 19
        c.audio.rows[i].pathBox->setText(store.getAudio(settings::keys::kAudioKeys[i], m_ctx.programFolder));

    m_ports.character->startupCharacterStep(); // 20
    // 21: whether or not a character was loaded.
    ag.characterFileList->setPath(m_ctx.systemUtilities.systemFolder() + QStringLiteral("/msagent/chars"));
    m_ports.sayer->say(QStringLiteral("Welcome to Orvanto!")); // 22
    trayIcon(); // 23, 24
}

// The place is stored in twips while screens are measured in pixels, so the check is made in
// pixels and the result turned back. Text that is not a number falls back to the window's present
// edge, separately for each axis.
void StartUp::windowPosition()
{
    const QString app = QLatin1String(settings::keys::kAppPosition);
    const QString data = QLatin1String(settings::keys::kData);
    const double x = number(m_ctx.store.read(app, data, QLatin1String(settings::keys::frmx.name), QLatin1String(settings::keys::frmx.defaultValue)))
                         .value_or(m_w.leftTw());
    const double y = number(m_ctx.store.read(app, data, QLatin1String(settings::keys::frmy.name), QLatin1String(settings::keys::frmy.defaultValue)))
                         .value_or(m_w.topTw());
    // A place off every screen (another monitor then, a hand-edited number) goes to the nearest screen.
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->geometry();
    const Twips& t = m_w.twips();
    const QPointF px = placeOnScreens({x / t.perPixel, y / t.perPixel},
                                      {m_w.widthTw() / t.perPixel, m_w.heightTw() / t.perPixel}, screens);
    // QPointF compares with a small tolerance, so rounding noise does not count as a move. An
    // accepted place keeps its stored twips exactly: x = 1200 is checked as 80 pixels at 15 twips
    // each, and stays 1200.
    const bool moved = px != QPointF(x / t.perPixel, y / t.perPixel);
    m_w.moveTw(moved ? t.tw(px.x()) : x, moved ? t.tw(px.y()) : y);
}

void StartUp::deviceList()
{
    LinePort& line = *m_ports.line;
    QComboBox* box = m_w.controls().settings1.lineDeviceCombo;
    // Device 0 stays in use unless firstRunOrLine picks another.
    line.setDeviceId(0);
    const int count = line.deviceCount();
    // Adding the first item to an empty combo box selects it and changes the text, so the text is
    // kept here and put back once the selection is cleared.
    const QString text = box->currentText();
    for (int i = 0; i < count; ++i)
        box->addItem(line.deviceName(i));
    // Filling the list leaves the box's text as it was.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Ends in one of two ways. With no stored modem, or a stored line that is gone, it shows the
// settings page and asks the user to choose, leaving the line unopened. Otherwise it selects the
// device, fills in its name and presses the start button.
void StartUp::firstRunOrLine()
{
    MainWindowControls& c = m_w.controls();
    const QString modem = m_ctx.store.get(settings::keys::modem);
    std::optional<double> id = number(modem);
    // The stored index must still name the stored line (accounts come and go): the line is found
    // by its name, and a line no longer there is set up again as on a first run.
    const QString storedName = m_ctx.store.get(settings::keys::modemname);
    bool lineGone = false;
    // Without a stored name there is nothing to check the index against, and the number is used
    // alone.
    if (!modem.isEmpty() && !storedName.isEmpty()) {
        QComboBox* box = c.settings1.lineDeviceCombo;
        // The size test comes before the cast because lround's result must fit an int. An index
        // outside the list gives an empty itemText, which cannot equal the non-empty stored name.
        const bool sameLine = id && std::fabs(*id) < 2147483647.0 && box->itemText(int(std::lround(*id))) == storedName;
        if (!sameLine) {
            // If index 2 was stored for a line that now stands at 1, id becomes 1. A name not in
            // the list gives -1, which marks the line as gone.
            const int found = box->findText(storedName, Qt::MatchExactly | Qt::MatchCaseSensitive);
            lineGone = found < 0;
            id = found;
        }
    }
    if (modem.isEmpty() || lineGone) {
        c.pageTabs->setCurrentIndex(1);
        m_ports.sayer->say(QStringLiteral("You need to set up Orvanto for the first time!"));
        m_ctx.dialogs.messageBox(QStringLiteral("Before you can use this software, you need to select your modem from the modems "
                                                "list in the window that will appear. When you have done this, you are ready to "
                                                "accept calls!"),
                                 platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
        return;
    }
    // A stored index that is no usable number leaves the device that deviceList set.
    if (id && std::fabs(*id) < 2147483647.0)
        m_ports.line->setDeviceId(int(std::lround(*id)));
    c.settings1.lineDeviceCombo->setEditText(m_ctx.store.get(settings::keys::modemname));
    // click() runs the button's connected handlers before it returns, so the device and its name
    // are set first.
    c.settings1.startButton->click(); // START
    m_w.shrink();
}

void StartUp::restoreOptions()
{
    settings::SettingsStore& store = m_ctx.store;
    Settings1Page& s1 = m_w.controls().settings1;
    tickWhen(s1.answerAllCallsCheck, store.isTrue(settings::keys::allcalls)); // 8
    m_w.controls().settings2.ringsBox->setText(store.get(settings::keys::rings));
    tickWhen(s1.answeringMachineCheck, store.isTrue(settings::keys::ansa));

    // 9: on when the Run value names the program's executable anywhere, in any case.
    const QString run = m_ctx.systemUtilities.readRegistryString(platform::RegRoot::LocalMachine, platform::Registry::runKey(),
                                                    QStringLiteral("Orvanto"), QString());
    // Every string contains the empty string, so without the first test an empty executable name
    // would tick the box even with no Run value. Both sides are lowered: a value ending in
    // "ORVANTO.EXE" matches "orvanto".
    tickWhen(s1.startWithSessionCheck, !m_ctx.executableName.isEmpty() && run.toLower().contains(m_ctx.executableName.toLower()));
}

void StartUp::trayIcon()
{
    TrayPort& tray = *m_ports.tray;
    tray.create();
    for (const TrayMenuItem& item : kTrayMenu)
        tray.addMenuItem(QLatin1String(item.caption), QLatin1String(item.key), item.isDefault);
    tray.setToolTip(QStringLiteral("Orvanto, version ") + versionText());
    // settrayicon
    const QPixmap icon = m_w.controls().strip.iconPicture->pixmap();
    tray.setIcon(icon);
}

} // namespace shell
