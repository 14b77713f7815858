// The composed program's tray and update: the tray's exit item does not end a download.
#include "platform/VirtualClock.h"
#include "platform/doubles/FakeAgent.h"
#include "platform/doubles/FakeDesktopShell.h"
#include "platform/doubles/FakeHttp.h"
#include "platform/doubles/FakeSystemInfo.h"
#include "platform/doubles/FakeTrayShell.h"
#include "platform/doubles/MemoryRegistry.h"
#include "platform/doubles/ScriptedDialogs.h"
#include "platform/line/SimulatedLine.h"
#include "shell/Program.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ProgramTrayAndUpdate, TheTrayShowsTheTipAndItsExitItemWaitsForADownload)
{
    TempFolder folder;
    platform::VirtualClock clock;
    platform::ScriptedDialogs dialogs{clock};
    platform::MemoryRegistry registry;
    platform::FakeSystemInfo system{folder.file("windows")};
    shell::SettingsStore store{folder.file("settings.ini")};
    shell::mod_marrowby marrowby{clock, system, registry};
    platform::line::SimulatedLineProvider simulated{clock};
    platform::tray::FakeTrayShell trayShell;
    platform::inet::FakeHttp http{clock};
    platform::web::FakeDesktopShell desktop;
    int ended = 0;
    shell::ShellContext ctx{clock, dialogs, store, marrowby, folder.path(), QStringLiteral("orvanto"), [&] { ++ended; }};
    shell::Program program(ctx, {&simulated}, [&] { return std::make_unique<platform::FakeAgent>(clock); },
                           {&trayShell, &http, &desktop, folder.path()});
    program.mainWindow().Form_Load();
    EXPECT_TRUE(trayShell.shown());
    EXPECT_EQ(trayShell.tip(), QString("Orvanto, version 1.6.0"));

    // While the update comes in, the tray's exit item is refused.
    http.hang("http://downloads.draymoor.com/downloads/orvantoupdate.exe");
    dialogs.answerMessage(platform::MsgResult::No);
    clock.schedule(1000, [&] {
        ASSERT_TRUE(program.update()->downloading());
        trayShell.chooseNext(int(program.tray()->component().mnuSysTray().size()) - 1);
        for (size_t i = 0; i < program.tray()->component().mnuSysTray().size(); ++i)
            if (program.tray()->component().mnuSysTray()[i].tag == "exit")
                trayShell.chooseNext(int(i));
        trayShell.mouse(platform::tray::WM_RBUTTONDOWN);
    });
    program.update()->download();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(trayShell.shown());
    bool refused = false;
    for (const auto& box : dialogs.shown())
        refused |= box.text == QString("I`m still downloading. Please wait until I have finished.");
    EXPECT_TRUE(refused);
}
