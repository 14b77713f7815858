#pragma once

#include "shell/Ports.h"
#include "shell/ShellContext.h"

namespace shell {

class frm_main;

// The main window's unload handler: refuses while an update downloads, otherwise ends the program.
class ShutDown {
public:
    ShutDown(frm_main& window, ShellContext& context, Ports& ports) : m_w(window), m_ctx(context), m_ports(ports) {}
    // Returns Cancel: true when the exit was refused and the program goes on.
    bool run();

private:
    frm_main& m_w;
    ShellContext& m_ctx;
    Ports& m_ports;
};

} // namespace shell
