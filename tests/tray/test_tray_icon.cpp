/*
 * Drives the tray component against a fake shell that records each notification call. The fixture
 * wires the callbacks and then adds the icon, so every test starts with one NIM_ADD already
 * recorded. From there the tests look two ways: outwards, at the records the component sends to
 * the shell, and inwards, at the text events its callbacks push when the fake sends a mouse
 * message or picks a menu entry. Several tests count NIM_MODIFY calls, because an unchanged value
 * should not be sent again.
 */
#include "platform/doubles/FakeTrayShell.h"
#include "tray/TrayIcon.h"

#include <gtest/gtest.h>

using namespace platform::tray;

namespace {
struct TrayFixture {
    FakeTrayShell shell;
    // Built from shell, so it must stay declared after it; members are made in this order and
    // destroyed in reverse.
    tray::TrayIcon tray{shell};
    std::vector<QString> events;

    // The callbacks capture this, so a fixture must not be copied or moved.
    TrayFixture()
    {
        tray.onIconMousePressed = [this](qint32 b) { events.push_back(QString("down %1").arg(b)); };
        tray.onIconMouseReleased = [this](qint32 b) { events.push_back(QString("up %1").arg(b)); };
        tray.onIconMouseMoved = [this] { events.push_back("move"); };
        tray.onIconDoubleClicked = [this](qint32 b) { events.push_back(QString("double %1").arg(b)); };
        tray.onMenuClicked = [this](qint32 i, const QString& key) { events.push_back(QString("menu %1 %2").arg(i).arg(key)); };
        tray.addIcon();
    }
    // Item i gets the caption "Item i" and the key "ki", which shows who sits where after a
    // removal.
    void addNine(std::initializer_list<int> defaults = {})
    {
        for (int i = 0; i < 9; ++i)
            tray.addMenuItem(QString("Item %1").arg(i), QString("k%1").arg(i), std::find(defaults.begin(), defaults.end(), i) != defaults.end());
    }
    // Leaves out the NIM_ADD from the constructor, so a fresh fixture counts 0.
    int modifies() const
    {
        return int(std::count_if(shell.calls().begin(), shell.calls().end(), [](const auto& c) { return c.message == NIM_MODIFY; }));
    }
};
} // namespace

TEST(TrayIcon, LoadAddsTheIconWithAnEightyEightByteRecordAndUnloadRemovesIt)
{
    TrayFixture f;
    ASSERT_EQ(f.shell.calls().size(), 1u);
    const auto& add = f.shell.calls()[0];
    EXPECT_EQ(add.message, NIM_ADD);
    EXPECT_EQ(add.data.cbSize, 88u);
    // 7 is 1 + 2 + 4: message, icon and tip together. Later changes send just their own bit, 4 for
    // the tip and 2 for the icon.
    EXPECT_EQ(add.data.uFlags, 7u);
    EXPECT_EQ(add.data.uCallbackMessage, 0x200u);
    EXPECT_EQ(add.data.uID, FakeTrayShell::kWindowIcon);
    EXPECT_EQ(add.data.hIcon, FakeTrayShell::kWindowIcon);
    EXPECT_EQ(f.shell.recordSizes()[0], 88);
    EXPECT_EQ(f.shell.windowCaption(), QString("Sys Tray Interface"));
    EXPECT_TRUE(f.shell.shown());

    f.tray.removeIcon();
    EXPECT_EQ(f.shell.calls().back().message, NIM_DELETE);
    EXPECT_FALSE(f.shell.shown());
}

TEST(TrayIcon, TipIsPaddedToItsFieldAndOnlyAFullFieldIsLeftAlone)
{
    TrayFixture f;
    f.tray.setToolTip("Orvanto, version 1.6.0");
    EXPECT_EQ(f.shell.tip(), QString("Orvanto, version 1.6.0"));
    EXPECT_EQ(f.tray.toolTip(), QString("Orvanto, version 1.6.0"));
    EXPECT_EQ(f.shell.calls().back().data.uFlags, 4u);
    // Spaces after the NUL make the same short tip differ each time.
    f.tray.setToolTip("Orvanto, version 1.6.0");
    // Both calls count, although the text is the same.
    EXPECT_EQ(f.modifies(), 2);

    // 63 characters and the NUL fill the 64-byte field, leaving no room for padding. The second
    // call therefore finds no difference, and the count goes from 2 to 3, not 4.
    const QString full(63, QChar('x'));
    f.tray.setToolTip(full);
    f.tray.setToolTip(full);
    EXPECT_EQ(f.modifies(), 3);
    EXPECT_EQ(f.shell.tip(), full);
    EXPECT_EQ(f.tray.toolTip(), full);

    // A longer tip has no NUL: the field reads back whole.
    f.tray.setToolTip(QString(70, QChar('y')));
    EXPECT_EQ(f.tray.toolTip(), QString(64, QChar('y')));
}

TEST(TrayIcon, TheSameIconHandleTwiceModifiesOnce)
{
    TrayFixture f;
    f.tray.setIconHandle(0x500);
    f.tray.setIconHandle(0x500);
    EXPECT_EQ(f.modifies(), 1);
    EXPECT_EQ(f.shell.icon(), 0x500u);
    EXPECT_EQ(f.shell.calls().back().data.uFlags, 2u);
    EXPECT_EQ(f.tray.iconHandle(), 0x500u);
}

TEST(TrayIcon, MenuItemsIndexFromZeroAndTheLastDefaultIsBold)
{
    TrayFixture f;
    std::vector<qint32> indexes;
    // Items 0, 2, 4, 6 and 8 each ask to be the default; the last one, 8, wins.
    for (int i = 0; i < 9; ++i)
        indexes.push_back(f.tray.addMenuItem(QString("Item %1").arg(i), QString("k%1").arg(i), i % 2 == 0));
    EXPECT_EQ(indexes, (std::vector<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    f.tray.showMenu();
    ASSERT_EQ(f.shell.popups().size(), 1u);
    EXPECT_EQ(f.shell.popups()[0].defaultIndex, 8);
    EXPECT_EQ(f.shell.popups()[0].entries.size(), 9u);

    // An index past the nine items falls back to 0 and does not keep the earlier 8.
    f.tray.setDefaultMenuIndex(20);
    EXPECT_EQ(f.tray.defaultMenuIndex(), 0);
    f.tray.setDefaultMenuIndex(3);
    EXPECT_EQ(f.tray.defaultMenuIndex(), 3);
}

TEST(TrayIcon, RemovingAnItemMovesTheLaterOnesDownAndItemZeroOnlyLosesItsCaption)
{
    TrayFixture f;
    f.addNine();
    // The result is 0 here, for item 0 and for the unknown index 42 alike, so it does not tell
    // whether an item went.
    EXPECT_EQ(f.tray.removeMenuItem(3), 0);
    const auto& items = f.tray.menuItems();
    ASSERT_EQ(items.size(), 8u);
    // Index 3 now holds "Item 4" with k4, and index 7 holds "Item 8" with k8.
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(items[size_t(i)].caption, QString("Item %1").arg(i + 1));
        EXPECT_EQ(items[size_t(i)].tag, QString("k%1").arg(i + 1));
    }
    EXPECT_EQ(f.tray.removeMenuItem(0), 0);
    EXPECT_EQ(items[0].caption, QString());
    EXPECT_EQ(items[0].tag, QString("k0"));
    EXPECT_EQ(f.tray.removeMenuItem(42), 0);
    EXPECT_EQ(items.size(), 8u);

    f.tray.enableMenuItem(2, false);
    // An index out of range is ignored.
    f.tray.enableMenuItem(99, false);
    EXPECT_FALSE(items[2].enabled);
}

TEST(TrayIcon, AChosenItemRaisesMenuClickWithItsKey)
{
    TrayFixture f;
    f.addNine();
    // The choice serves one popup only.
    f.shell.chooseNext(4);
    f.tray.showMenu();
    f.tray.showMenu(); // dismissed
    EXPECT_EQ(f.events, (std::vector<QString>{"menu 4 k4"}));
}

TEST(TrayIcon, MouseMessagesDecodeAtBothFactorsAndMiddleButtonRaisesNothing)
{
    struct Case {
        quint32 message;
        // Null means that no callback may fire.
        const char* event;
    };
    const Case cases[] = {{WM_MOUSEMOVE, "move"},        {WM_LBUTTONDOWN, "down 1"},  {WM_LBUTTONUP, "up 1"},
                          {WM_LBUTTONDBLCLK, "double 1"}, {WM_RBUTTONDOWN, "down 2"}, {WM_RBUTTONUP, "up 2"},
                          {WM_RBUTTONDBLCLK, "double 2"}, {WM_MBUTTONDOWN, nullptr},  {WM_MBUTTONUP, nullptr}};
    for (const int factor : {15, 12}) {
        for (const Case& c : cases) {
            TrayFixture f;
            f.shell.mouse(c.message, factor);
            const std::vector<QString> expected = c.event ? std::vector<QString>{c.event} : std::vector<QString>{};
            EXPECT_EQ(f.events, expected) << "message " << c.message << " factor " << factor;
        }
    }
    TrayFixture f;
    f.shell.mouse(WM_LBUTTONDOWN, 10); // a factor the component does not know
    EXPECT_TRUE(f.events.empty());
}

TEST(TrayIcon, AHandlerMayShowTheMenuFromMouseDown)
{
    TrayFixture f;
    f.addNine();
    // Replaces the fixture's handler, so no "down 2" is recorded and the menu event stands alone.
    // The menu opens while the mouse message is still being handled.
    f.tray.onIconMousePressed = [&](qint32) { f.tray.showMenu(); };
    f.shell.chooseNext(8);
    f.shell.mouse(WM_RBUTTONDOWN);
    EXPECT_EQ(f.events, (std::vector<QString>{"menu 8 k8"}));
}
