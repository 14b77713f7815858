#include "platform/DBusDdeSource.h"
#include "platform/Files.h"
#include "platform/LinuxRegistry.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtDialogs.h"
#include "platform/RealClock.h"
#include "shell/SingleInstance.h"
#include "shell/core/SettingsStore.h"
#include "shell/core/mod_marrowby.h"
#include "shell/frm_main.h"
#include "shell/frm_splash.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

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
    shell::SettingsStore store;
    shell::mod_marrowby marrowby(clock, system, registry);
    shell::SingleInstance instance;
    platform::DBusDdeSource dde;

    // Settings are written through as they change, so ending at once loses nothing.
    auto endProcess = [&instance] {
        instance.release();
        std::fflush(nullptr);
        std::_Exit(0);
    };

    const QString programFolder = platform::Files::executableFolder();
    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    shell::ShellContext context{clock, dialogs, store, marrowby, programFolder, executableName, endProcess};

    // The neighbours (line, calls, records, character, tray, update) plug in here; until then each
    // port does nothing.
    shell::Ports ports;

    shell::frm_main mainWindow(context, ports);
    dialogs.setParent(&mainWindow);
    shell::frm_splash splash(clock, instance, programFolder, [&] {
        mainWindow.openDdeSource(dde);
        mainWindow.loadAndShow();
    }, endProcess);
    splash.Form_Load();
    splash.show();
    return QApplication::exec();
}
