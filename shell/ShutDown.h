#pragma once

#include "shell/Ports.h"
#include "shell/ShellContext.h"

namespace shell {

class MainWindow;

// The main window's unload handler: refuses while an update downloads, otherwise ends the program.
class ShutDown {
public:
    ShutDown(MainWindow& window, ShellContext& context, Ports& ports) : m_w(window), m_ctx(context), m_ports(ports) {}
    // Returns Cancel: true when the exit was refused and the program goes on. An end the program
    // cannot refuse (the session or the process told to end) is never refused.
    bool run(bool mayRefuse = true);

private:
    MainWindow& m_w;
    ShellContext& m_ctx;
    Ports& m_ports;
};

} // namespace shell
