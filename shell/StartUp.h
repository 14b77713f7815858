#pragma once

#include "shell/Ports.h"
#include "shell/ShellContext.h"

namespace shell {

class MainWindow;

// The main window's load handler: brings the program into its working state in one fixed order.
class StartUp {
public:
    StartUp(MainWindow& window, ShellContext& context, Ports& ports) : m_w(window), m_ctx(context), m_ports(ports) {}
    void run();

private:
    void windowPosition();
    void deviceList();
    void firstRunOrLine();
    void restoreOptions();
    void trayIcon();

    MainWindow& m_w;
    ShellContext& m_ctx;
    Ports& m_ports;
};

// The tray menu start-up adds, in order: caption, key, default.
struct TrayMenuItem {
    const char* caption;
    const char* key;
    bool isDefault;
};
inline constexpr TrayMenuItem kTrayMenu[9] = {
    {"-= Menu =-", "menu", true}, {"-", "", false}, {"Minimise", "min", true},
    {"-", "", false},             {"Maximise", "max", true}, {"-", "", false},
    {"About Orvanto", "about", true}, {"-", "", false}, {"Exit Orvanto", "exit", true},
};

} // namespace shell
