// The composed program's tray and update: the tray's exit item does not end a download.
#include "ProgramFixture.h"
#include "platform/doubles/FakeDesktopShell.h"
#include "platform/doubles/FakeHttp.h"
#include "platform/doubles/FakeTrayShell.h"

#include <gtest/gtest.h>

TEST(ProgramTrayAndUpdate, TheTrayShowsTheTipAndItsExitItemWaitsForADownload)
{
    // The fakes the program uses outlive it.
    platform::tray::FakeTrayShell trayShell;
    platform::web::FakeDesktopShell desktop;
    ProgramFixture f;
    platform::inet::FakeHttp http{f.clock};
    f.web = {&trayShell, &http, &desktop, f.folder.path()};
    f.start();
    shell::Program& program = *f.program;
    platform::VirtualClock& clock = f.clock;
    platform::ScriptedDialogs& dialogs = f.dialogs;
    const int& ended = f.ended;
    EXPECT_TRUE(trayShell.shown());
    EXPECT_EQ(trayShell.tip(), QString("Orvanto, version 1.6.0"));

    // While the update comes in, the tray's exit item is refused.
    http.hang("https://downloads.draymoor.com/downloads/orvantoupdate.exe");
    dialogs.answerMessage(platform::MsgResult::No);
    clock.schedule(1000, [&] {
        ASSERT_TRUE(program.update()->downloading());
        trayShell.chooseNext(int(program.tray()->component().menuItems().size()) - 1);
        for (size_t i = 0; i < program.tray()->component().menuItems().size(); ++i)
            if (program.tray()->component().menuItems()[i].tag == "exit")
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
