/*
 * The tests check the splash window with its single-instance lock, then the layout of the main
 * window, and last the pictures in the program folder. The splash tests pass in two counting
 * callbacks, one for going on to the main window and one for ending, and move a virtual clock past
 * the delay to see which is called. The lock tests use real lock files in a temporary folder. The
 * picture test runs only when an environment variable names the program folder.
 */
#include "ShellFixture.h"

#include "shell/MainWindowLayout.h"
#include "shell/SingleInstance.h"
#include "shell/SplashWindow.h"

#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSysInfo>

using SplashTest = ShellFixture;

TEST_F(SplashTest, ShowsTheVersionThenLoadsTheMainWindowAfterTwoSeconds)
{
    shell::SingleInstance instance(tmp.file("run/orvanto.lock"));
    int shown = 0, endedHere = 0;
    // The first callback counts moves on to the main window, the second counts the program being
    // ended; a run must use one and not the other.
    shell::SplashWindow splash(clock, instance, tmp.path(), [&] { ++shown; }, [&] { ++endedHere; });
    splash.onWindowLoaded();
    splash.show();
    EXPECT_EQ(splash.versionLabel()->text(), QString("Version 1.6.0"));
    // Stopping at 1999 ms and then adding 1 pins the delay to exactly 2000 ms.
    clock.advance(1999);
    EXPECT_EQ(shown, 0);
    clock.advance(1);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(splash.isVisible());
    clock.advance(10000);
    EXPECT_EQ(shown, 1) << "the splash timer acts once";
    EXPECT_EQ(endedHere, 0);
}

TEST_F(SplashTest, SecondInstanceEndsSilentlyAndTheRunningOneKeepsItsLock)
{
    const QString lock = tmp.file("run/orvanto.lock");
    shell::SingleInstance running(lock);
    // The lock has to be held before the splash loads, or the second instance would obtain it and
    // go on to the main window.
    ASSERT_TRUE(running.acquire());

    shell::SingleInstance second(lock);
    int shown = 0, endedHere = 0;
    shell::SplashWindow splash(clock, second, tmp.path(), [&] { ++shown; }, [&] { ++endedHere; });
    splash.onWindowLoaded();
    splash.show();
    clock.advance(2000);
    EXPECT_EQ(endedHere, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(dialogs.shown().empty());
    // acquire() on an instance that already holds the lock returns true again, so it serves here
    // as a question. The file check after it shows that the second instance did not delete the
    // lock on its way out.
    EXPECT_TRUE(running.acquire()) << "the running instance still holds its lock";
    EXPECT_TRUE(QFile::exists(lock));
}

TEST_F(SplashTest, LockLeftByAProcessThatIsGoneIsTakenOver)
{
    // A lock file as a process that has since ended leaves it behind.
    QProcess gone;
    // A short-lived real child supplies a process number that did exist and is no longer in use.
    gone.start("sleep", {"0.05"});
    ASSERT_TRUE(gone.waitForStarted());
    // Read while the child still runs, because QProcess gives 0 once it has ended.
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString lock = tmp.file("orvanto.lock");
    // Four lines are written: process number, program name, host name and machine id. Host and
    // machine are those of this computer, so the number refers to a process here, and that process
    // is gone.
    tmp.write("orvanto.lock", QByteArray::number(pid) + "\norvanto\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
                                  QSysInfo::machineUniqueId() + "\n");
    shell::SingleInstance next(lock);
    EXPECT_TRUE(next.acquire());
}

TEST_F(SplashTest, MainWindowCarriesItsNamedControlsWhereTheyBelong)
{
    shell::MainWindow& w = window();
    const auto& tw = w.twips();
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QString("Caller interrogation system"));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(128, 128, 128));

    struct Expect {
        const char* name;
        // The QRect only carries four numbers in twips; tw.rect() turns them into the pixel
        // geometry to compare with.
        QRect twips; // left, top, width, height
        const char* tip;
    };
    const Expect strip[] = {
        {"skinPicture", {0, 0, 6150, 2610}, "Orvanto from Draymoor"},
        {"logoPicture", {3450, 240, 1335, 1455}, "This is Orvanto from Draymoor"},
        {"menuPicture", {4860, 150, 615, 210}, "Click here to show or hide the menus"},
        {"minimisePicture", {5510, 150, 240, 210}, "Click here to minimise this window"},
        {"exitPicture", {5760, 150, 225, 210}, "Click here to exit this program"},
        {"pageTabs", {0, 2640, 7380, 3495}, ""},
        {"resetNewCallsLink", {5280, 2160, 630, 240}, "Click here to reset the new calls indicator"},
        {"newCallsUnitsPicture", {4920, 2040, 240, 360}, ""},
    };
    for (const Expect& e : strip) {
        // Controls are looked up by object name, so renaming one in the layout breaks this test
        // even if nothing moves.
        auto* child = w.findChild<QWidget*>(e.name);
        ASSERT_NE(child, nullptr) << e.name;
        EXPECT_EQ(child->geometry(), tw.rect(e.twips.x(), e.twips.y(), e.twips.width(), e.twips.height())) << e.name;
        EXPECT_EQ(child->toolTip(), QString(e.tip)) << e.name;
    }
    auto* skin = w.findChild<QLabel*>("skinPicture");
    EXPECT_TRUE(skin->pixmap().isNull()) << "this fixture's program folder has no skin picture";

    auto& c = w.controls();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.pageTabs->tabText(i), QString(shell::kTabCaptions[i]));
    // The loop above would not notice a ninth tab; this does.
    EXPECT_EQ(c.pageTabs->count(), 8);
    EXPECT_EQ(c.calls.recentCallsBox->geometry(), tw.rect(120, 480, 5850, 2535));
    EXPECT_EQ(c.calls.recentCallsBox->parentWidget(), c.calls.page);
    EXPECT_EQ(c.settings1.lineDeviceCombo->currentText(), QString("Please select a modem from this list"));
    EXPECT_FALSE(c.settings1.startButton->isVisibleTo(&w));
    EXPECT_EQ(c.settings1.startButton->text(), QString("START"));
    EXPECT_EQ(c.agent.characterFileList->pattern(), QString("*.acs"));
    EXPECT_EQ(c.agent.volumeBox->text(), QString("10"));
    EXPECT_TRUE(c.agent.volumeBox->isReadOnly());
    EXPECT_TRUE(c.settings2.ringsBox->isReadOnly());
    // The path box and the buttons of a sound share one row index, so reordering the rows would
    // tie a button to the wrong sound.
    EXPECT_EQ(c.audio.rows[4].pathBox, c.audio.connectingSoundBox);
    EXPECT_EQ(c.audio.rows[4].changeButton->objectName(), QString("changeConnectingSoundButton"));
    EXPECT_EQ(c.audio.rows[6].playButton->geometry(), tw.rect(4500, 2490, 495, 255));
    EXPECT_EQ(c.directory.deleteContactButton->geometry(), tw.rect(1920, 280, 1695, 255));
    // isVisibleTo() asks whether the lamp would appear once the window does; isVisible() would be
    // false for every control of a window not yet shown and would prove nothing.
    for (QLabel* lamp : {c.strip.monitoringLamp, c.strip.recordingLamp, c.strip.playingLamp, c.strip.keypressLamp, c.strip.modemActivityLamp})
        EXPECT_FALSE(lamp->isVisibleTo(&w)) << qPrintable(lamp->objectName());
    EXPECT_EQ(c.strip.keypressLabel->text(), QString("Keypress detected"));
}

TEST(Artwork, ShipsInTheProgramFolderAtTheSizesTheStripExpects)
{
    const QString folder = qEnvironmentVariable("ORVANTO_PROGRAM_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ORVANTO_PROGRAM_DIR is not set";
    // A bare widget is enough as parent, since the layout function builds the controls without the
    // main window's load steps.
    QWidget form;
    const auto c = shell::buildMainWindowControls(&form, shell::Twips{}, folder);
    // The pixel sizes match the strip's twips at 15 to the pixel: the skin's 6150 by 2610 gives
    // 410 by 174, and the logo's 1335 by 1455 gives 89 by 97. Artwork of another size would no
    // longer fit its control.
    EXPECT_EQ(c.strip.skinPicture->pixmap().size(), QSize(410, 174));
    EXPECT_EQ(c.strip.logoPicture->pixmap().size(), QSize(89, 97));
    EXPECT_EQ(c.strip.menuPicture->pixmap().size(), QSize(41, 14));
    EXPECT_EQ(c.strip.minimisePicture->pixmap().size(), QSize(16, 14));
    EXPECT_EQ(c.strip.exitPicture->pixmap().size(), QSize(15, 14));
    EXPECT_FALSE(c.strip.iconPicture->pixmap().isNull());
    EXPECT_FALSE(c.strip.monitoringLamp->pixmap().isNull());
}
