/*
 * Exercises the main window's size, position, dragging, hiding and shut-down, with positions in
 * twips. The tests start from shrunkAt(), which gives a loaded window at a known place and an
 * empty journal, and then call the handlers directly or send real mouse events. Results are read
 * from the window, from the stored settings frmx, frmy and hide, and from the journal, which is
 * compared as a whole where the order matters. expand() and shake() yield to the virtual clock
 * while they run, so tasks scheduled beforehand can observe or disturb them.
 */
#include "ShellFixture.h"

#include <QGuiApplication>
#include <QScreen>

using shell::MainWindow;

namespace {
// Heights seen at every yield of a running procedure (a task that re-arms itself on each pass).
struct HeightProbe {
    HeightProbe(platform::VirtualClock& clock, MainWindow& w) : clock(clock), w(w) { arm(); }
    // The pending task holds a pointer to this probe, so it must be cancelled before the probe
    // goes away.
    ~HeightProbe() { stopped = true; clock.cancel(task); }
    void arm()
    {
        task = clock.schedule(0, [this] {
            if (stopped)
                return;
            seen << w.heightTw();
            arm();
        });
    }
    platform::VirtualClock& clock;
    MainWindow& w;
    QList<double> seen;
    platform::TaskId task = 0;
    bool stopped = false;
};
} // namespace

class MainWindowTest : public ShellFixture {
protected:
    // The settings are stored before started() builds and loads the window. Start-up leaves calls
    // in the journal, so it is emptied last and later comparisons see only what the test causes.
    MainWindow& shrunkAt(double left, double top)
    {
        setData("modem", "0");
        setData("noagent", "True");
        started();
        window().moveTw(left, top);
        journal.entries.clear();
        return window();
    }
    QString frmy() const { return store.read("Withheld", "data", "frmy", "<absent>"); }
    QString frmx() const { return store.read("Withheld", "data", "frmx", "<absent>"); }
};

TEST_F(MainWindowTest, ExpandGrowsIn200TwipStepsFromTheStripAndSelectsCalls)
{
    MainWindow& w = shrunkAt(300, 600);
    c().pageTabs->setCurrentIndex(3);
    HeightProbe probe(clock, w);
    w.expand();
    QList<double> expected;
    // From 2590 to 5990 in steps of 200 makes 3400 / 200 + 1 = 18 heights. The next would be 6190,
    // above 6135, so the last step goes to the full height itself, which no yield sees.
    for (double h = 2590; h <= 5990; h += 200)
        expected << h;
    EXPECT_EQ(expected.size(), 18);
    EXPECT_EQ(probe.seen, expected);
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
    EXPECT_EQ(w.height(), w.twips().px(6135));
    EXPECT_EQ(w.width(), w.twips().px(6150));
    EXPECT_EQ(c().pageTabs->currentIndex(), 0);
    EXPECT_EQ(w.topTw(), 600);
    EXPECT_FALSE(w.movedUp());
    EXPECT_FALSE(journal.has("placeCharacter")) << "expanding does not move the character";
}

TEST_F(MainWindowTest, ExpandMovesUpOnlyWhenTheBottomWouldPassTheScreenBottom)
{
    MainWindow& w = shrunkAt(300, 0);
    const double screen = w.screenHeightTw();
    ASSERT_GT(screen, 6135);

    w.setTopTw(screen - 6135); // the bottom falls exactly on the screen's bottom
    w.expand();
    EXPECT_FALSE(w.movedUp());
    EXPECT_EQ(w.topTw(), screen - 6135);
    EXPECT_EQ(frmy(), QString("<absent>"));

    w.shrink();
    // The bottom would now be one twip below the screen, so the window moves up by one, and
    // topBeforeMove() keeps the place it left. The first expand() stored no frmy, so the value
    // found now comes from this move.
    w.setTopTw(screen - 6135 + 1); // one twip lower
    w.expand();
    EXPECT_TRUE(w.movedUp());
    EXPECT_EQ(w.topBeforeMove(), screen - 6135 + 1);
    EXPECT_EQ(w.topTw(), screen - 6135);
    EXPECT_EQ(frmy(), shell::decimalText(screen - 6135));
}

TEST_F(MainWindowTest, ShrinkAfterADragStillPutsTheTopBackWhereItWasBeforeTheMoveUp)
{
    MainWindow& w = shrunkAt(300, 0);
    const double before = w.screenHeightTw() - 1000;
    w.setTopTw(before);
    w.expand();
    ASSERT_TRUE(w.movedUp());

    // The drag adds 1200 - 900 = 300 to the left and 150 - 300 = -150 to the top. shrink() drops
    // the vertical part, because it returns to the remembered top, while the left stays at 300 +
    // 300 = 600.
    w.onWindowMousePressed(Qt::LeftButton, 900, 300);
    w.onWindowMouseMoved(1200, 150);
    w.onWindowMouseReleased(Qt::LeftButton);
    ASSERT_EQ(w.topTw(), w.screenHeightTw() - 6135 - 150);

    journal.entries.clear();
    w.shrink();
    EXPECT_EQ(w.heightTw(), MainWindow::kShrunkHeight);
    EXPECT_EQ(w.topTw(), before);
    EXPECT_FALSE(w.movedUp());
    EXPECT_EQ(frmy(), shell::decimalText(before));
    EXPECT_EQ(w.leftTw(), 600) << "the drag's sideways move stays";
    EXPECT_EQ(journal.entries, QStringList{"placeCharacter"});
}

TEST_F(MainWindowTest, MenuImageExpandsAnythingButTheFullHeightAndShrinksThat)
{
    MainWindow& w = shrunkAt(300, 300);
    w.setHeightTw(4000); // caught half way
    w.onMenuPictureClicked();
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
    w.onMenuPictureClicked();
    EXPECT_EQ(w.heightTw(), MainWindow::kShrunkHeight);
    EXPECT_EQ(w.height(), w.twips().px(2590));
}

TEST_F(MainWindowTest, ShrinkInsideARunningExpandLetsTheGrowthGoOnToTheFullHeight)
{
    MainWindow& w = shrunkAt(300, 300);
    bool shrunk = false;
    // Runs inside expand() at a yield and changes the height directly. The growth must still end
    // at the full height.
    clock.schedule(0, [&] {
        if (!shrunk) {
            shrunk = true;
            w.setHeightTw(4990);
        }
    });
    w.expand();
    EXPECT_TRUE(shrunk);
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
}

TEST_F(MainWindowTest, DraggingFollowsThePointerAndEveryReleaseWritesThePosition)
{
    MainWindow& w = shrunkAt(1500, 3000);
    // Fractions do not reach the position: 450 - 150.4 = 299.6 still moves the window by 300, to
    // 1800.
    w.onWindowMousePressed(Qt::LeftButton, 150.4, 299.6);
    EXPECT_TRUE(w.dragging());
    w.onWindowMouseMoved(450, 600); // the pointer moved 300, 300 from the grab point
    EXPECT_EQ(w.leftTw(), 1800);
    EXPECT_EQ(w.topTw(), 3300);
    // If this press replaced the grab point, the next move would put the left at 1800 + 155 =
    // 1955; with the old one it is 1800 + 15 = 1815.
    w.onWindowMousePressed(Qt::LeftButton, 10, 10); // a second press does not restart the drag
    w.onWindowMouseMoved(165, 285); // the pointer is measured inside the moved window
    EXPECT_EQ(w.leftTw(), 1815);
    EXPECT_EQ(w.topTw(), 3285);
    EXPECT_EQ(w.pos(), QPoint(w.twips().px(1815), w.twips().px(3285)));
    w.onWindowMouseReleased(Qt::LeftButton);
    EXPECT_FALSE(w.dragging());
    EXPECT_EQ(frmx(), QString("1815"));
    EXPECT_EQ(frmy(), QString("3285"));
    EXPECT_EQ(journal.count("placeCharacter"), 1);
}

TEST_F(MainWindowTest, ClickWithoutMovementAndRightButtonReleaseStillWriteThePosition)
{
    MainWindow& w = shrunkAt(1234, 567);
    w.onWindowMousePressed(Qt::LeftButton, 100, 100);
    w.onWindowMouseReleased(Qt::LeftButton);
    EXPECT_EQ(frmx(), QString("1234"));
    EXPECT_EQ(frmy(), QString("567"));
    EXPECT_EQ(journal.count("placeCharacter"), 1);

    w.moveTw(2000, 900);
    w.onWindowMousePressed(Qt::RightButton, 100, 100);
    EXPECT_FALSE(w.dragging());
    w.onWindowMouseMoved(500, 500);
    EXPECT_EQ(w.leftTw(), 2000);
    // The right button's release writes the position too, but only the end of a drag places the
    // character, so the count stays at the one from the left click.
    w.onWindowMouseReleased(Qt::RightButton);
    EXPECT_EQ(frmx(), QString("2000"));
    EXPECT_EQ(frmy(), QString("900"));
    EXPECT_EQ(journal.count("placeCharacter"), 1) << "no drag, no move of the character";
}

TEST_F(MainWindowTest, RealMouseOnTheSkinDragsButTheLogoDoesNot)
{
    MainWindow& w = shrunkAt(1500, 1500);
    const double tpp = w.twips().perPixel;
    // Qt gives a move event no button of its own and names the held one in buttons(), while after
    // a release none is held, so the helper fills both fields by event type.
    auto send = [&](QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button) {
        const QPointF global = target->mapToGlobal(QPointF(local));
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    QWidget* skin = c().strip.skinPicture;
    send(skin, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    ASSERT_TRUE(w.dragging());
    send(skin, QEvent::MouseMove, QPoint(30, 25), Qt::LeftButton);
    EXPECT_EQ(w.leftTw(), 1500 + 10 * tpp);
    EXPECT_EQ(w.topTw(), 1500 + 5 * tpp);
    // The window followed the pointer by 10, 5, so the pointer is again at 20, 20 inside the skin.
    send(skin, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton);
    EXPECT_FALSE(w.dragging());

    send(c().strip.logoPicture, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(w.dragging());
}

TEST_F(MainWindowTest, ShakeMovesDownAndBackFiveTimesAndEndsWhereItBegan)
{
    MainWindow& w = shrunkAt(1000, 2000);
    double lowest = 2000;
    platform::TaskId probe = 0;
    // Tops grow downwards, so the largest value seen is the lowest place, here 100 twips below the
    // start. The task arms itself again and refers to locals of this test, so it is cancelled
    // after shake().
    std::function<void()> watch = [&] {
        lowest = std::max(lowest, w.topTw());
        probe = clock.schedule(0, watch);
    };
    probe = clock.schedule(0, watch);
    w.shake();
    clock.cancel(probe);
    EXPECT_EQ(w.topTw(), 2000);
    EXPECT_EQ(lowest, 2100);
}

TEST_F(MainWindowTest, TitleImagesSayTheirSentencesAndHide)
{
    MainWindow& w = shrunkAt(1000, 2000);
    w.onMinimisePictureClicked();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(data("hide"), QString("True"));

    w.onExitPictureClicked();
    EXPECT_EQ(journal.entries.first(), QString("say Please wait"));
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWindowTest, TrayMenuActsByKey)
{
    MainWindow& w = shrunkAt(1000, 2000);
    // The number passed varies, and 0 comes with both max and menu, so it is the key that decides.
    w.onTrayMenuClicked(3, "min");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(data("hide"), QString("True"));

    w.onTrayMenuClicked(0, "Max"); // keys are compared exactly
    EXPECT_FALSE(w.isVisible());
    w.onTrayMenuClicked(0, "max");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(data("hide"), QString("False"));
    EXPECT_EQ(w.heightTw(), MainWindow::kShrunkHeight);

    w.onTrayMenuClicked(0, "menu");
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
    w.onTrayMenuClicked(0, "menu");
    EXPECT_EQ(w.heightTw(), MainWindow::kShrunkHeight);

    w.hide();
    w.onTrayMenuClicked(6, "about");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
    EXPECT_EQ(c().pageTabs->currentIndex(), 7);

    journal.entries.clear();
    w.onTrayMenuClicked(8, "exit");
    EXPECT_EQ(journal.entries.first(), QString("say Please wait!"));
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheWindowIsNeverHidden)
{
    tray.area = false;
    setData("hide", "True"); // stored by a run that had one
    MainWindow& w = shrunkAt(1000, 2000);
    // At its tick the timer applies the stored hide only where the notification area exists, since
    // a hidden window is brought back from there.
    clock.advance(MainWindow::kHideTimerMs);
    EXPECT_TRUE(w.isVisible());
    w.onMinimisePictureClicked();
    w.onTrayMenuClicked(3, "min");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(data("hide"), QString("True"));

    tray.area = true; // the area comes (back): the stored choice holds again
    clock.advance(MainWindow::kHideTimerMs);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, TrayDoubleClickGrowsAHiddenWindowWithoutShowingIt)
{
    MainWindow& w = shrunkAt(1000, 2000);
    w.onTrayMenuClicked(0, "min");
    c().pageTabs->setCurrentIndex(5);
    // Growing and showing are separate: the double click expands and selects the first page, but
    // neither shows the window nor changes the stored hide.
    w.onTrayDoubleClicked(Qt::RightButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.heightTw(), MainWindow::kExpandedHeight);
    EXPECT_EQ(c().pageTabs->currentIndex(), 0);
    EXPECT_EQ(data("hide"), QString("True"));

    w.onTrayMousePressed(Qt::LeftButton);
    EXPECT_EQ(journal.count("tray.showMenu"), 1);
}

TEST_F(MainWindowTest, ExitDuringADownloadIsRefusedAndCanBeRepeatedUntilItEnds)
{
    MainWindow& w = shrunkAt(1000, 2000);
    update.isDownloading = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A result of true means that unloading is refused. Nothing is torn down, so each attempt
        // says the sentence and shows the box again.
        EXPECT_TRUE(w.onWindowUnloading());
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(journal.entries, (QStringList{"say I`m downloading, please wait!", "say I`m downloading, please wait!"}));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, QString("I`m still downloading. Please wait until I have finished."));
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(dialogs.shown()[0].title, QString("Orvanto"));

    w.onExitPictureClicked(); // the exit image goes the same way
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(w.isVisible());

    update.isDownloading = false;
    journal.entries.clear();
    EXPECT_FALSE(w.onWindowUnloading());
    EXPECT_EQ(journal.entries, (QStringList{"standby", "tray.unload", "line.close", "end process"}));
}

TEST_F(MainWindowTest, AnEndOfTheSessionRunsTheShutDownPathOnceWithoutAsking)
{
    MainWindow& w = shrunkAt(1000, 2000);
    update.isDownloading = true; // nothing is refused, and no box waits for an answer
    // The second call has to do nothing: the four entries appear once and ended stays at 1.
    w.endSession();
    w.endSession();
    EXPECT_EQ(journal.entries, (QStringList{"standby", "tray.unload", "line.close", "end process"}));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWindowTest, ExitWritesTheEarlierTopOnlyWhenExpandingHadMovedTheWindowUp)
{
    MainWindow& w = shrunkAt(1000, 2000);
    const QByteArray before = tmp.read("settings.ini");
    w.onWindowUnloading();
    EXPECT_EQ(tmp.read("settings.ini"), before) << "exiting otherwise writes no setting";

    const double low = w.screenHeightTw() - 500;
    w.setTopTw(low);
    w.expand();
    ASSERT_TRUE(w.movedUp());
    ASSERT_EQ(frmy(), shell::decimalText(w.screenHeightTw() - 6135));
    // The earlier unloading only counted an end, so the same window can unload again. expand() had
    // stored screen - 6135; this writes back the top from before it, screen - 500.
    w.onWindowUnloading();
    EXPECT_EQ(frmy(), shell::decimalText(low));
}

TEST_F(MainWindowTest, ClosingTheWindowRunsTheUnloadHandler)
{
    MainWindow& w = shrunkAt(1000, 2000);
    update.isDownloading = true;
    // close() returns false when the close event is ignored, which is how a refusal by the unload
    // handler reaches Qt.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    update.isDownloading = false;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ended, 1);
}
