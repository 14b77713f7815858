/*
 * Builds the program's parts in dependency order and joins them. The main window needs its ports
 * at once, while the subsystems behind them need the window's controls, so the window gets the
 * ports first and each is bound when its subsystem exists. Subsystems reach one another through
 * hooks, lambdas that look up members when called and can therefore name parts built later. The
 * destructor releases the call side first and the window last.
 */
#include "shell/Program.h"

#include "platform/sound/PulseSoundOutput.h"
#include "shell/Version.h"

#include <QApplication>
#include <QProcess>

namespace shell {

namespace {
// Leaves tray, update and records null; the constructor fills in records in every case and the
// other two only when their platform pieces are given.
Ports portsFor(LinePort& line, CallPort& call, CharacterPort& character, character::Sayer& sayer)
{
    Ports ports;
    ports.line = &line;
    ports.call = &call;
    ports.character = &character;
    ports.sayer = &sayer;
    return ports;
}
} // namespace

Program::Program(ShellContext context, std::vector<platform::line::LineProvider*> lineProviders,
                 std::function<std::unique_ptr<platform::Agent>()> makeAgent, TrayAndWeb web)
    : m_devices(std::move(lineProviders)), m_controls(m_devices)
{
    Ports ports = portsFor(m_linePort, m_callPort, m_characterPort, m_sayer);
    if (web.tray) {
        m_trayPort = std::make_unique<TrayComponentPort>(*web.tray);
        ports.tray = m_trayPort.get();
    }
    // Must stay the same test as the one that binds m_updatePort further down, or the window would
    // hold an update port with nothing behind it.
    if (web.http && web.desktop)
        ports.update = &m_updatePort;
    ports.records = &m_recordsPort;
    // The window keeps using ports that are members of this object, most of them not bound yet, so
    // its constructor can't count on the subsystems answering.
    m_main = std::make_unique<MainWindow>(context, ports);
    MainWindowControls& c = m_main->controls();
    MainWindow* window = m_main.get();

    const AgentPage& ag = c.agent;
    character::CharacterSubsystem::Deps characterDeps{
        context.clock, context.store, context.systemUtilities, context.dialogs, window,
        character::AgentTabControls{ag.noCharacterCheck, ag.balloonCheck, ag.soundEffectsCheck, ag.hideCharacterCheck, ag.volumeBox,
                                    ag.quieterButton, ag.louderButton, ag.characterFileList, ag.loadCharacterButton},
        context.programFolder, [window] { window->unload(); }, makeAgent ? makeAgent() : nullptr};
    m_character = std::make_unique<character::CharacterSubsystem>(std::move(characterDeps));
    m_characterPort.bind(*m_character);
    // Everything given m_sayer holds this slot, not the real sayer, so setting the target here
    // also reaches the window built earlier.
    m_sayer.setTarget(&m_character->sayer());

    calls::CallHooks hooks;
    hooks.setBusyPointer = [window](bool busy) {
        if (busy)
            window->setCursor(Qt::WaitCursor);
        else
            window->unsetCursor();
    };
    hooks.endProcess = context.endProcess;
    hooks.closeCallerWaitingWindow = [this] {
        // m_road is built last and released first, so this hook can run while it is null.
        if (m_road)
            m_road->closeCallerWaitingWindow();
    };

    m_sound = platform::makeSoundOutput(context.clock, QStringLiteral("Messages"));
    // The reset of newcallcount uses m_calls unchecked, so it may run only after call handling is
    // built below and before it is released. The busy test also asks for WA_SetCursor, which
    // unsetCursor clears, so that only a cursor set on the window itself counts.
    records::Records::Deps recordsDeps{
        context.clock, context.dialogs, m_sayer, context.store, *m_sound, context.programFolder,
        [&systemUtilities = context.systemUtilities] { return systemUtilities.systemFolder(); },
        [window] { return window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor; },
        hooks.setBusyPointer, [this] { m_calls->state().newcallcount = 0; },
        [](const QString& notes) { QProcess::startDetached(QStringLiteral("xdg-open"), {notes}); },
        [] { QApplication::beep(); }};
    m_records = std::make_unique<records::Records>(std::move(recordsDeps), recordsWidgets(c));
    connectRecordsLabels(c.strip, *m_records);
    m_recordsPort.bind(m_records.get());
    // These two hooks need m_records, and they are filled in before hooks is handed to
    // CallHandling.
    hooks.checkMessages = [this] { m_records->checkMessages(); };
    hooks.closePopup = [this] { m_records->closePopup(); };

    const calls::StatusLamps lamps{c.strip.monitoringLamp, c.strip.recordingLamp, c.strip.playingLamp, c.strip.keypressLamp, c.strip.modemActivityLamp, c.strip.resetNewCallsLink};
    m_calls = std::make_unique<calls::CallHandling>(
        calls::CallHandling::Deps{m_controls, m_sayer, context.store, context.systemUtilities, context.dialogs, context.clock},
        c.settings1.lineDeviceCombo, lamps, hooks);
    m_linePort.bind(m_calls->lineSetup());
    m_callPort.bind(*m_calls);

    if (m_trayPort)
        m_trayPort->bind(*window);
    if (web.http && web.desktop) {
        // Inet comes first because Update is given a reference to it.
        m_inet = std::make_unique<platform::inet::Inet>(context.clock, *web.http);
        m_updatePort.bind(std::make_unique<update::Update>(update::Update::Deps{
                              context.clock, *m_inet, context.store, context.systemUtilities, m_sayer, context.dialogs,
                              *web.desktop, web.homeFolder, versionText(), [window] { window->unload(); }}),
                          c.about);
    }

    m_callRecords = std::make_unique<records::CallRoadRecords>(*m_records);
    calls::CallRoadHooks roadHooks;
    roadHooks.showCharacter = [this] { m_character->showCharacter(); };
    roadHooks.showAndAlert = [this] { m_character->showAndAlert(); };
    roadHooks.shake = [window] { window->shake(); };
    // The lambda copies the widget pointer. Index 0 is "Calls", the first of kTabCaptions, so
    // reordering the tabs would break this.
    roadHooks.selectCallsTab = [tabs = c.pageTabs] { tabs->setCurrentIndex(0); };
    roadHooks.lightKeyLamp = [lamp = c.strip.keypressLamp, caption = c.strip.keypressLabel] {
        lamp->show();
        caption->show();
    };
    roadHooks.showMainWindow = [window] { window->show(); };
    roadHooks.beep = [] { QApplication::beep(); };
    // Built last, as it works on both the call handling and the records adapter made above.
    m_road = std::make_unique<calls::CallRoad>(
        calls::CallRoad::Deps{*m_calls, *m_callRecords, m_sayer, context.store, context.dialogs, context.clock,
                              context.programFolder},
        roadHooks);
}

Program::~Program()
{
    // Call handling drives the window's widgets: it goes first.
    m_road.reset();
    m_calls.reset();
    // The window still holds this port until m_main goes, so it is unbound before the records
    // behind it are destroyed; the sayer slot is cleared before the character for the same reason.
    m_recordsPort.bind(nullptr);
    m_records.reset();
    m_sayer.setTarget(nullptr);
    m_character.reset();
    m_main.reset();
}

} // namespace shell
