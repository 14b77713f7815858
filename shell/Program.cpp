#include "shell/Program.h"

#include "platform/sound/PulseSoundOutput.h"

#include <QApplication>
#include <QProcess>

namespace shell {

namespace {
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
                 std::function<std::unique_ptr<platform::Agent>()> makeAgent)
    : m_devices(std::move(lineProviders)), m_controls(m_devices)
{
    Ports ports = portsFor(m_linePort, m_callPort, m_characterPort, m_sayer);
    ports.records = &m_recordsPort;
    m_main = std::make_unique<frm_main>(context, ports);
    MainWindowControls& c = m_main->controls();
    frm_main* window = m_main.get();

    const AgentPage& ag = c.agent;
    character::CharacterSubsystem::Deps characterDeps{
        context.clock, context.store, context.marrowby, context.dialogs, window,
        character::AgentTabControls{ag.chk_noagent, ag.chk_balloon, ag.chk_effects, ag.chk_hide, ag.txt_vol,
                                    ag.Command25, ag.Command26, ag.File1, ag.Command27},
        context.programFolder, [window] { window->unload(); }, makeAgent ? makeAgent() : nullptr};
    m_character = std::make_unique<character::CharacterSubsystem>(std::move(characterDeps));
    m_characterPort.bind(*m_character);
    m_sayer.setTarget(&m_character->sayer());

    calls::CallHooks hooks;
    hooks.setBusyPointer = [window](bool busy) {
        if (busy)
            window->setCursor(Qt::WaitCursor);
        else
            window->unsetCursor();
    };
    hooks.endProcess = context.endProcess;

    m_sound = platform::makeSoundOutput(context.clock, QStringLiteral("Messages"));
    records::Records::Deps recordsDeps{
        context.clock, context.dialogs, m_sayer, context.store, *m_sound, context.programFolder,
        [&marrowby = context.marrowby] { return marrowby.windowsdir(); },
        [window] { return window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor; },
        hooks.setBusyPointer, [this] { m_calls->state().newcallcount = 0; },
        [](const QString& notes) { QProcess::startDetached(QStringLiteral("xdg-open"), {notes}); },
        [] { QApplication::beep(); }};
    m_records = std::make_unique<records::Records>(std::move(recordsDeps), recordsWidgets(c));
    connectRecordsLabels(c.strip, *m_records);
    m_recordsPort.bind(m_records.get());
    hooks.checkmessages = [this] { m_records->checkmessages(); };
    hooks.closeDisplay = [this] { m_records->closeDisplay(); };

    const calls::StatusLamps lamps{c.strip.l1, c.strip.l2, c.strip.l3, c.strip.l4, c.strip.l5, c.strip.Label19};
    m_calls = std::make_unique<calls::CallHandling>(
        calls::CallHandling::Deps{m_controls, m_sayer, context.store, context.marrowby, context.dialogs, context.clock},
        c.settings1.ComboDevice, lamps, hooks);
    m_linePort.bind(m_calls->lineSetup());
    m_callPort.bind(*m_calls);
}

Program::~Program()
{
    // Call handling drives the window's widgets: it goes first.
    m_calls.reset();
    m_recordsPort.bind(nullptr);
    m_records.reset();
    m_sayer.setTarget(nullptr);
    m_character.reset();
    m_main.reset();
}

} // namespace shell
