/*
 * The tests run the main window's start-up with prepared settings and check what it calls, shows
 * and writes back. Most prepare the fixture's store and call started(), then read the journal, the
 * dialogs and the controls. Those that go through tables of cases build a fresh store and window
 * for each row and call onWindowLoaded() themselves, so that values written by one row cannot
 * reach the next. Settings have to be in place before loading, because start-up reads them once
 * and some handlers write them again.
 */
#include "ShellFixture.h"

#include "platform/Registry.h"
#include "shell/StartUp.h"

#include <QGuiApplication>
#include <QScreen>

using platform::RegRoot;
using platform::Registry;

namespace {
// The full wording of the set-up box, expected both on a first run and when the stored line no
// longer exists.
const QString kSetUpText = QStringLiteral(
    "Before you can use this software, you need to select your modem from the modems list in the window that will appear. "
    "When you have done this, you are ready to accept calls!");

QString runValue(platform::MemoryRegistry& reg)
{
    // Reads the raw value and not through the utilities under test, so an absent value and an
    // empty one stay distinct.
    const auto v = reg.queryValue(RegRoot::LocalMachine, Registry::runKey(), QStringLiteral("Orvanto"));
    if (!v)
        return QStringLiteral("<absent>");
    // The data carries a terminating zero byte, which is cut off here: "abc" followed by zero
    // reads as "abc".
    return QString::fromUtf8(v->data.left(v->data.indexOf('\0')));
}
} // namespace

using StartUpTest = ShellFixture;

TEST_F(StartUpTest, LaterRunCallsEveryNeighbourInTheLoadHandlersOrder)
{
    // Index 2 and the name stored next to it agree in this test, so the line can be opened without
    // a set-up box.
    setData("modem", "2");
    setData("modemname", "Voice Modem C");
    setData("zarlyused", "1");
    setData("character", "Merla");
    started();

    // The journal is compared as a whole, so an extra call fails the test just as a wrong order
    // does. Device 0 is selected first to list the names; the stored device 2 must be selected
    // before START, and the welcome comes only after the character has stepped.
    const QStringList expected{
        "line.DeviceID=0", "line.DeviceCount", "line.DeviceNames(0)", "line.DeviceNames(1)", "line.DeviceNames(2)",
        "anonymouscaller=1", "callernumber=", "calllogged=0",
        "line.Translate=1", "line.Mask=;0;*",
        "line.DeviceID=2", "line.START", "placeCharacter", // START, then shrink parks the character
        "gestureCount=1",
        "callabandoned=1", "checkMessages", "fillCallsList", "newcallcount=0", "loadContacts",
        "character step",
        "say Welcome to Orvanto!",
        "tray.create",
        "tray.addMenuItem -= Menu =-|menu|True", "tray.addMenuItem -||False", "tray.addMenuItem Minimise|min|True",
        "tray.addMenuItem -||False", "tray.addMenuItem Maximise|max|True", "tray.addMenuItem -||False",
        "tray.addMenuItem About Orvanto|about|True", "tray.addMenuItem -||False", "tray.addMenuItem Exit Orvanto|exit|True",
        "tray.ToolTip Orvanto, version 1.6.0", "tray.IconHandle"};
    EXPECT_EQ(journal.entries, expected);

    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(window().heightTw(), shell::MainWindow::kShrunkHeight);
    EXPECT_EQ(c().pageTabs->currentIndex(), 0);
    EXPECT_EQ(c().settings1.lineDeviceCombo->currentText(), QString("Voice Modem C"));
    EXPECT_EQ(c().settings1.lineDeviceCombo->count(), 3);
    EXPECT_FALSE(tray.icon.isNull()) << "the tray gets the picture of iconPicture";
    EXPECT_TRUE(window().isVisible());
}

TEST_F(StartUpTest, FirstRunAsksForTheModemOnSettings1AndStaysExpanded)
{
    started();

    // Asserted, because the next line takes the first box by index and would read past the end of
    // an empty list.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& box = dialogs.shown()[0];
    EXPECT_EQ(box.text, kSetUpText);
    EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.title, QString("Orvanto"));
    // Said before the box, while no character can be heard yet; the welcome comes after the character.
    const qsizetype setUp = journal.entries.indexOf("say You need to set up Orvanto for the first time!");
    // indexOf() gives -1 for an absent entry, which would pass the "less than" check below. The
    // two comparisons then also fail if the character step or the welcome is absent.
    ASSERT_GE(setUp, 0);
    EXPECT_LT(setUp, journal.entries.indexOf("character step"));
    EXPECT_GT(journal.entries.indexOf("say Welcome to Orvanto!"), journal.entries.indexOf("character step"));

    EXPECT_FALSE(journal.has("line.START"));
    // Device 0 is selected once, for listing the names; with no START beside it, no line has been
    // opened on the user's behalf.
    EXPECT_EQ(journal.count("line.DeviceID=0"), 1);
    EXPECT_EQ(c().pageTabs->currentIndex(), 1);
    EXPECT_EQ(c().pageTabs->tabText(1), QString("Settings 1"));
    EXPECT_EQ(window().heightTw(), shell::MainWindow::kExpandedHeight);
    EXPECT_EQ(c().settings1.lineDeviceCombo->currentText(), QString("Please select a modem from this list"));
    EXPECT_EQ(c().settings1.lineDeviceCombo->itemText(1), QString("Voice Modem B"));
}

TEST_F(StartUpTest, TheMainWindowIsShownOnlyAfterTheSetUpBoxIsClosed)
{
    // Starts as true so that the test fails if the scheduled check never runs.
    bool visibleWhileBoxOpen = true;
    dialogs.answerMessage(platform::MsgResult::Ok, 3);
    // Has to be scheduled before started(), because the box opens and closes again within that
    // call. The virtual clock runs the check while the box is still waiting for its answer.
    clock.schedule(1000, [&] { visibleWhileBoxOpen = window().isVisible(); });
    started();
    EXPECT_FALSE(visibleWhileBoxOpen);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(StartUpTest, AnsweringMachineModeTicksAnswerAllCallsAndStoresIt)
{
    struct Case {
        const char* ansa;
        const char* allcalls;
        bool allTicked, ansaTicked;
        QString allcallsAfter, ansaAfter;
    };
    const Case cases[] = {
        {"True", "False", true, true, "True", "True"},
        {nullptr, nullptr, true, true, "True", "True"}, // defaults: ansa "True"
        {"True", "True", true, true, "True", "True"},
        {"False", "False", false, false, "False", "False"},
        {"false", "True", true, false, "True", "false"}, // only "True" ticks; allcalls' own box writes nothing
    };
    for (const Case& k : cases) {
        // A folder, store and window of its own for each row; only the clock, dialogs and system
        // utilities are shared.
        TempFolder folder;
        settings::SettingsStore s(folder.file("settings.ini"));
        // A null entry leaves the key out of the store altogether, which is how the row for the
        // defaults differs from one that stores "True".
        if (k.ansa)
            s.write("withheld", "data", "ansa", k.ansa);
        if (k.allcalls)
            s.write("withheld", "data", "allcalls", k.allcalls);
        s.write("withheld", "data", "modem", "0");
        shell::ShellContext ctx{clock, dialogs, s, systemUtilities, tmp.path(), "orvanto", [] {}};
        // Empty ports leave the window without neighbours, so loading must get by without any of
        // them.
        shell::MainWindow w(ctx, shell::Ports{});
        w.onWindowLoaded();
        const QString label = QStringLiteral("ansa=%1 allcalls=%2").arg(k.ansa, k.allcalls);
        EXPECT_EQ(w.controls().settings1.answerAllCallsCheck->isChecked(), k.allTicked) << qPrintable(label);
        EXPECT_EQ(w.controls().settings1.answeringMachineCheck->isChecked(), k.ansaTicked) << qPrintable(label);
        EXPECT_EQ(s.read("withheld", "data", "allcalls", "<absent>"), k.allcallsAfter.isEmpty() ? "<absent>" : k.allcallsAfter)
            << qPrintable(label);
        // In the row with nothing stored, "True" shows that ticking the box at start-up wrote the
        // value. In the last row the lower-case "false" is still there, as a box that stays clear
        // writes nothing.
        EXPECT_EQ(s.read("withheld", "data", "ansa", "<absent>"), k.ansaAfter) << qPrintable(label);
    }
}

TEST_F(StartUpTest, OptionRestoreTicksOnlyTrueSwitchesAndTheirHandlersWriteThemAgain)
{
    setData("modem", "0");
    setData("ansall", "true"); // not "True": stays clear, nothing written
    setData("noid", "False");
    setData("rings", "7");
    setData("transfer", "33");
    setData("vol", "4");
    store.write("withheld", "audio", "number", "/sounds/number.wav");
    started();

    const auto& s2 = c().settings2;
    // This test stores no value for these two, so their ticks come from the defaults.
    EXPECT_TRUE(s2.interrogateWithheldCheck->isChecked());
    EXPECT_TRUE(s2.interrogateUnavailableCheck->isChecked());
    EXPECT_FALSE(s2.interrogateNoCallerIdCheck->isChecked());
    EXPECT_FALSE(s2.interrogateAllCheck->isChecked());
    EXPECT_EQ(data("answithheld"), QString("True"));
    EXPECT_EQ(data("ansunavailable"), QString("True"));
    EXPECT_EQ(data("noid"), QString("False"));
    // A handler would have replaced this by "True" or "False"; the unchanged lower-case text shows
    // that it never ran.
    EXPECT_EQ(data("ansall"), QString("true"));
    EXPECT_EQ(s2.ringsBox->text(), QString("7"));
    EXPECT_EQ(s2.transferSecondsBox->text(), QString("33"));
    EXPECT_EQ(c().agent.volumeBox->text(), QString("4"));
    EXPECT_TRUE(c().agent.balloonCheck->isChecked());
    EXPECT_FALSE(c().agent.hideCharacterCheck->isChecked());
    EXPECT_EQ(c().audio.enterNumberSoundBox->text(), QString("/sounds/number.wav"));
    // No path was stored for these sounds, so the boxes show the default file names in the program
    // folder.
    EXPECT_EQ(c().audio.morningSoundBox->text(), tmp.path() + "/goodmorning.wav");
    EXPECT_EQ(c().audio.leaveMessageSoundBox->text(), tmp.path() + "/leavemessage.wav");
}

TEST_F(StartUpTest, RunValueNamingTheProgramAnywhereTicksTheBoxWhichRewritesItForThisFolder)
{
    // The program's name is looked for anywhere in the value and without regard to case, so an old
    // folder or a trailing option still counts as switched on.
    const std::pair<QString, bool> cases[] = {
        {"/opt/old-place/ORVANTO", true},
        {"/usr/bin/orvanto --quiet", true},
        {"", false},
        {"/usr/bin/other", false},
    };
    for (const auto& [stored, on] : cases) {
        platform::MemoryRegistry reg;
        settings::SystemUtilities mod(clock, system, reg);
        // Empty text in a row means that no value is created at all, which is why such a row
        // expects "<absent>" afterwards.
        if (!stored.isEmpty())
            mod.writeRegistryString(RegRoot::LocalMachine, Registry::runKey(), "Orvanto", stored);
        TempFolder folder;
        settings::SettingsStore s(folder.file("settings.ini"));
        s.write("withheld", "data", "modem", "0");
        shell::ShellContext ctx{clock, dialogs, s, mod, "/home/u/orvanto-1.6/bin", "orvanto", [] {}};
        shell::MainWindow w(ctx, shell::Ports{});
        w.onWindowLoaded();
        EXPECT_EQ(w.controls().settings1.startWithSessionCheck->isChecked(), on) << qPrintable(stored);
        // A ticked box replaces the whole value with this context's folder and program name:
        // "/usr/bin/orvanto --quiet" loses its option and becomes
        // "/home/u/orvanto-1.6/bin/orvanto". An unticked box leaves a value such as
        // "/usr/bin/other" alone.
        EXPECT_EQ(runValue(reg), on ? QString("/home/u/orvanto-1.6/bin/orvanto") : stored.isEmpty() ? QString("<absent>") : stored)
            << qPrintable(stored);
    }
}

TEST_F(StartUpTest, StoredPositionOnAScreenIsAppliedAndAnyOtherNumberLandsOnTheNearestScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Besides plain off-screen positions, the rows hold numbers that do not fit an int, such as
    // 1e300, and the two ends of the int range, where adding a width or height would overflow.
    struct Case {
        const char* x;
        const char* y;
        bool asStored;
    } const cases[] = {
        {"450", "600", true},
        {"-30000", "90000", false},
        {"1e300", "-1e300", false},
        {"99999999999999999999", "12", false},
        {"-2147483648", "2147483647", false},
        {"left", "450", true}, // a non-number is not applied: the left stays where it was
    };
    for (const Case& c : cases) {
        TempFolder folder;
        settings::SettingsStore s(folder.file("settings.ini"));
        s.write("withheld", "data", "frmx", c.x);
        s.write("withheld", "data", "frmy", c.y);
        shell::ShellContext ctx{clock, dialogs, s, systemUtilities, tmp.path(), "orvanto", [] {}};
        shell::MainWindow w(ctx, shell::Ports{});
        // Taken before loading, because the row with "left" expects this coordinate to stay as it
        // was while its top of 450 is still applied.
        const double leftBefore = w.leftTw();
        w.onWindowLoaded();
        const QRect placed(w.pos(), w.size());
        EXPECT_TRUE(screen.intersects(placed)) << c.x << " " << c.y;
        if (c.asStored) {
            bool isNumber = false;
            const double x = QString(c.x).toDouble(&isNumber);
            EXPECT_EQ(w.leftTw(), isNumber ? x : leftBefore) << c.x;
            EXPECT_EQ(w.topTw(), QString(c.y).toDouble()) << c.y;
        } else {
            // The size is cut to the screen's before the check, since a window larger than the
            // screen could never lie inside it. On a screen 300 pixels wide, a window of 410
            // counts as 300 and must start at the left edge.
            EXPECT_TRUE(screen.contains(QRect(placed.topLeft(), placed.size().boundedTo(screen.size())))) << c.x << " " << c.y;
        }
    }
}

TEST_F(StartUpTest, DefaultPositionIs200And200)
{
    setData("modem", "0");
    started();
    // The position is kept in twips. At 15 to the pixel, 200 is no whole pixel, so an exact 200
    // could not be worked out again from a rounded pixel position.
    EXPECT_EQ(window().leftTw(), 200);
    EXPECT_EQ(window().topTw(), 200);
}

TEST_F(StartUpTest, FileListPointsAtTheCharacterFolderOfTheSystemFolder)
{
    TempFolder windows;
    windows.write("msagent/chars/Zarly.acs", "x");
    windows.write("msagent/chars/Merla.ACS", "x");
    windows.write("msagent/chars/readme.txt", "x");
    // Set before started(), which works out the character folder from the system folder.
    system.setSystemFolder(windows.path());
    setData("noagent", "True");
    setData("modem", "0");
    started();
    auto* list = c().agent.characterFileList;
    EXPECT_EQ(list->path(), windows.path() + "/msagent/chars");
    // The text file is filtered out, while the upper-case ".ACS" is accepted. The entries come
    // sorted by name, so Merla is first although Zarly was written first.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QString("Merla.ACS"));
    EXPECT_EQ(list->item(1)->text(), QString("Zarly.acs"));
}

TEST_F(StartUpTest, HiddenSettingIsAppliedAtTheFirstTimerTickNotAtStartUp)
{
    setData("modem", "0");
    setData("hide", "True");
    started();
    EXPECT_TRUE(window().isVisible());
    // Start-up has already used some virtual time, so that is taken off to stop 1 ms short of the
    // tick. If it had used 40 ms of a 1000 ms timer, the advance would be 959.
    clock.advance(shell::MainWindow::kHideTimerMs - clock.elapsedMs() - 1);
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(journal.has("updatecheck"));
    // The last millisecond brings the tick, which both applies the hidden setting and runs the
    // update check.
    clock.advance(1);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(journal.count("updatecheck"), 1);

    // The setting is read again at each tick and the timer repeats, so a change made while running
    // shows the window one interval later.
    setData("hide", "False");
    clock.advance(shell::MainWindow::kHideTimerMs);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(journal.count("updatecheck"), 2);
}

// A stored index that no longer names the stored line: the line is opened by its name, or, when
// no line has that name any more, the program starts as on a first run.
TEST_F(StartUpTest, TheStoredLineIsFoundByItsNameNotByAStaleIndex)
{
    // Index 0 is itself a valid line, but the stored name belongs to index 2, and the name
    // decides.
    setData("modem", "0");
    setData("modemname", "Voice Modem C");
    started();
    EXPECT_TRUE(journal.has("line.DeviceID=2"));
    EXPECT_TRUE(journal.has("line.START"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartUpTest, AStoredLineThatIsGoneIsSetUpAgainAsOnAFirstRun)
{
    // Index 1 exists among the three listed lines, yet it is not used as a fallback: once the
    // stored name matches none of them, nothing is started and the user is asked again.
    setData("modem", "1");
    setData("modemname", "SIP account Removed");
    started();
    EXPECT_FALSE(journal.has("line.START"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, kSetUpText);
    EXPECT_EQ(c().pageTabs->currentIndex(), 1);
}
