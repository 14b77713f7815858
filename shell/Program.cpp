#include "shell/Program.h"

namespace shell {

namespace {
Ports portsFor(LinePort& line, CallPort& call, character::Sayer& sayer)
{
    Ports ports;
    ports.line = &line;
    ports.call = &call;
    ports.sayer = &sayer;
    return ports;
}
} // namespace

Program::Program(ShellContext context, std::vector<platform::line::LineProvider*> lineProviders)
    : m_devices(std::move(lineProviders)), m_controls(m_devices)
{
    m_main = std::make_unique<frm_main>(context, portsFor(m_linePort, m_callPort, m_sayer));
    MainWindowControls& c = m_main->controls();
    frm_main* window = m_main.get();

    calls::CallHooks hooks;
    hooks.setBusyPointer = [window](bool busy) {
        if (busy)
            window->setCursor(Qt::WaitCursor);
        else
            window->unsetCursor();
    };
    hooks.endProcess = context.endProcess;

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
    m_main.reset();
}

} // namespace shell
