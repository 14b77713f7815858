#include "platform/DBusDdeSource.h"
#include "platform/Files.h"
#include "platform/LinuxRegistry.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtDialogs.h"
#include "platform/RealClock.h"
#include "shell/SingleInstance.h"
#include "settings/SettingsStore.h"
#include "settings/SystemUtilities.h"
#include "platform/line/SimulatedLine.h"
#include "platform/line/SimulatedLineServer.h"
#include "platform/sip/SipLineProvider.h"
#include "platform/modem/ModemLineProvider.h"
#include "shell/Program.h"
#include "shell/SplashWindow.h"
#include "platform/inet/QtHttpTransport.h"
#include "platform/tray/QtTrayShell.h"
#include "platform/web/XdgDesktopShell.h"

#include <QApplication>
#include <QSessionManager>
#include <QDir>
#include <QFileInfo>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// SIGTERM, SIGINT and SIGHUP only write a byte here; the event loop reads it and shuts down.
int g_endRequests[2] = {-1, -1};

void requestEnd(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_endRequests[1], &byte, 1);
}

bool catchEndSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endRequests) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = requestEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanto"));
    // The process ends only through the main window's unload handler (or a second instance's splash).
    QApplication::setQuitOnLastWindowClosed(false);

    platform::RealClock clock;
    platform::QtDialogs dialogs;
    platform::LinuxRegistry registry = platform::LinuxRegistry::forCurrentUser();
    platform::LinuxSystemInfo system;
    settings::SettingsStore store;
    settings::SystemUtilities systemUtilities(clock, system, registry);
    shell::SingleInstance instance;
    platform::DBusDdeSource dde;

    // Settings are written through as they change, so ending at once loses nothing.
    std::function<void()> beforeEnd;
    auto endProcess = [&instance, &beforeEnd] {
        if (beforeEnd)
            beforeEnd();
        instance.release();
        std::fflush(nullptr);
        std::_Exit(0);
    };

    const QString programFolder = platform::Files::executableFolder();
    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    shell::ShellContext context{clock, dialogs, store, systemUtilities, programFolder, executableName, endProcess};

    // The simulated line is always there, first in the device list; the companion command calls it.
    platform::line::SimulatedLineProvider simulated(clock);
    platform::line::SimulatedLineServer lineServer(clock, simulated.line());
    beforeEnd = [&lineServer] { lineServer.shutDown(); };

    // Then the SIP lines: the direct-call line and the user's accounts (~/.config/orvanto/sip.ini).
    platform::sip::SipLineProvider sip(clock);
    // Then the voice modems: the ports of ~/.config/orvanto/modem.ini and those the probe finds.
    platform::modem::ModemLineProvider modems(clock);

    platform::tray::QtTrayShell trayShell;
    platform::inet::QtHttpTransport http;
    platform::web::XdgDesktopShell desktop;
    shell::Program program(context, {&simulated, &sip, &modems}, {}, {&trayShell, &http, &desktop, QDir::homePath()});
    shell::MainWindow& mainWindow = program.mainWindow();
    dialogs.setParent(&mainWindow);

    // Ending politely (kill, Ctrl+C, the terminal or the session going) runs the shut-down path: the
    // call ends, the line is closed, and a recording under way is kept whole.
    std::unique_ptr<QSocketNotifier> endNotifier;
    if (catchEndSignals()) {
        endNotifier = std::make_unique<QSocketNotifier>(g_endRequests[0], QSocketNotifier::Read);
        QObject::connect(endNotifier.get(), &QSocketNotifier::activated, &mainWindow, [&mainWindow] {
            char bytes[16];
            while (::read(g_endRequests[0], bytes, sizeof bytes) > 0) {
            }
            mainWindow.endSession();
        });
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, [&mainWindow](QSessionManager&) {
        mainWindow.endSession();
    });
    shell::SplashWindow splash(clock, instance, programFolder, [&] {
        mainWindow.openDdeSource(dde);
        mainWindow.loadAndShow();
    }, endProcess);
    splash.onWindowLoaded();
    splash.show();
    return QApplication::exec();
}
