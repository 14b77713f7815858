// The Linux notification-area call at the QSystemTrayIcon level.
#include "platform/tray/QtTrayShell.h"
#include "tray/TrayIcon.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace platform::tray;

// Handlers are set before the icon is added, and the vector records each action in the order it is
// delivered.
TEST(QtTrayShell, TheRecordDrivesATrayIconAndItsActionsComeBackAsPostedMouseMessages)
{
    QtTrayShell shell;
    tray::TrayIcon component(shell);
    std::vector<QString> events;
    component.onIconMousePressed = [&](qint32 b) { events.push_back(QString("down %1").arg(b)); };
    component.onIconMouseReleased = [&](qint32 b) { events.push_back(QString("up %1").arg(b)); };
    component.onIconDoubleClicked = [&](qint32 b) { events.push_back(QString("double %1").arg(b)); };
    component.addIcon();
    component.setToolTip("Orvanto, version 1.6.0");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    component.setIconHandle(shell.iconHandle(red));
    // Asking again for the same pixmap must give the same handle, or an unchanged icon would look
    // new.
    EXPECT_EQ(shell.iconHandle(red), component.iconHandle());

    QSystemTrayIcon* icon = shell.trayIcon(component.iconData().hWnd, component.iconData().uID);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QString("Orvanto, version 1.6.0"));
    EXPECT_FALSE(icon->icon().isNull());

    // Context arrives as a press and release of button 2, but only once the event loop runs.
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(events.empty()); // posted, not sent
    QCoreApplication::processEvents();
    emit icon->activated(QSystemTrayIcon::Trigger);
    // The middle click is queued like the others yet raises nothing, so the list ends with "up 1".
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<QString>{"down 2", "up 2", "down 1", "up 1"}));

    component.removeIcon();
    EXPECT_EQ(shell.trayIcon(component.iconData().hWnd, component.iconData().uID), nullptr);
}

TEST(QtTrayShell, ARecordOfTheWrongSizeIsRefused)
{
    QtTrayShell shell;
    const quint32 hWnd = shell.createWindow("w", {});
    NotifyIconData data;
    // Field and length must both be 88: first the field says 88 over 80 bytes, then the field
    // itself says 80.
    data.cbSize = 88;
    data.hWnd = hWnd;
    QByteArray bytes = data.toBytes();
    EXPECT_FALSE(shell.Shell_NotifyIconA(NIM_ADD, bytes.left(80)));
    data.cbSize = 80;
    EXPECT_FALSE(shell.Shell_NotifyIconA(NIM_ADD, data.toBytes()));
    // These bytes were taken before cbSize changed, so they still say 88.
    EXPECT_TRUE(shell.Shell_NotifyIconA(NIM_ADD, bytes));
    EXPECT_TRUE(shell.Shell_NotifyIconA(NIM_DELETE, bytes));
}
