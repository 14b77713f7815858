/*
 * Carries out the shell's notification area calls with Qt's tray icons. Windows and pictures are
 * plain numbers looked up in maps, and an icon is keyed by its window and its uID.
 * Shell_NotifyIconA decodes a record and creates, changes or removes a QSystemTrayIcon; clicks on
 * it become pairs of mouse messages, which post() queues to the window's procedure. Handles are
 * looked up again at each use, since a window or icon may be gone by the time an event arrives.
 */
#include "platform/tray/QtTrayShell.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cmath>

namespace platform::tray {

namespace {
// A red disc on a transparent ground, used when the application has no window icon set.
QPixmap plainIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    return pixmap;
}
} // namespace

QtTrayShell::QtTrayShell() = default;
QtTrayShell::~QtTrayShell() = default;

// A twip is 1/1440 inch, so 96 dpi gives 15 and 120 dpi gives 12. Other results fall back to 15:
// 144 dpi would give 10, but returns 15.
int QtTrayShell::twipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    const int factor = dpi > 0 ? int(std::lround(1440.0 / dpi)) : 15;
    return factor == 12 ? 12 : 15;
}

quint32 QtTrayShell::createWindow(const QString& caption, WindowProc proc)
{
    const quint32 hWnd = m_nextWindow++;
    m_windows[hWnd] = Window{caption, std::move(proc)};
    return hWnd;
}

void QtTrayShell::destroyWindow(quint32 hWnd)
{
    m_windows.erase(hWnd);
    // The window's icons go with it; erasing an entry destroys its QSystemTrayIcon, which takes it
    // off the tray.
    for (auto it = m_trayIcons.begin(); it != m_trayIcons.end();)
        it = it->first.first == hWnd ? m_trayIcons.erase(it) : std::next(it);
}

// The window does not matter: they all share one application icon. It is made on the first call
// and kept, so a later change of the application's icon is not picked up.
quint32 QtTrayShell::windowIcon(quint32)
{
    if (!m_appIcon) {
        const QIcon app = QGuiApplication::windowIcon();
        m_appIcon = iconHandle(app.isNull() ? plainIcon() : app.pixmap(32, 32));
    }
    return m_appIcon;
}

quint32 QtTrayShell::iconHandle(const QPixmap& picture)
{
    // Copies of one QPixmap share a cache key and so a handle; the same image loaded twice has two
    // keys and gets two handles.
    const auto known = m_iconByPicture.find(picture.cacheKey());
    if (known != m_iconByPicture.end())
        return known->second;
    const quint32 handle = m_nextIcon++;
    m_icons[handle] = QIcon(picture);
    m_iconByPicture[picture.cacheKey()] = handle;
    return handle;
}

bool QtTrayShell::Shell_NotifyIconA(quint32 message, const QByteArray& record)
{
    const NotifyIconData data = NotifyIconData::fromBytes(record);
    // A record of the wrong size has decoded to cbSize 0 and is turned away here too.
    if (data.cbSize != kRecordSize || !m_windows.count(data.hWnd))
        return false;
    const auto key = std::make_pair(data.hWnd, data.uID);
    auto it = m_trayIcons.find(key);
    switch (message) {
    case NIM_ADD: {
        // Made even with no tray host yet: Qt shows it when one appears.
        if (it != m_trayIcons.end())
            return false;
        Icon& icon = m_trayIcons[key];
        icon.tray = std::make_unique<QSystemTrayIcon>();
        // Copied for the lambda, which outlives the decoded record.
        const quint32 hWnd = data.hWnd;
        const quint32 uID = data.uID;
        connect(icon.tray.get(), &QSystemTrayIcon::activated, this, [this, hWnd, uID](QSystemTrayIcon::ActivationReason reason) {
            // Looked up at each click instead of captured, because NIM_MODIFY may have changed the
            // callback message since. With no callback message set, clicks are dropped.
            const auto found = m_trayIcons.find({hWnd, uID});
            if (found == m_trayIcons.end() || !found->second.callbackMessage)
                return;
            const quint32 callback = found->second.callbackMessage;
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                // Qt reports a finished click as one event, so the press and the release are both
                // made up here, in the order a window expects them.
                post(hWnd, callback, WM_LBUTTONDOWN);
                post(hWnd, callback, WM_LBUTTONUP);
                break;
            case QSystemTrayIcon::DoubleClick:
                post(hWnd, callback, WM_LBUTTONDBLCLK);
                post(hWnd, callback, WM_LBUTTONUP);
                break;
            case QSystemTrayIcon::Context:
                post(hWnd, callback, WM_RBUTTONDOWN);
                post(hWnd, callback, WM_RBUTTONUP);
                break;
            case QSystemTrayIcon::MiddleClick:
                post(hWnd, callback, WM_MBUTTONDOWN);
                post(hWnd, callback, WM_MBUTTONUP);
                break;
            default:
                break;
            }
        });
        // Applied before show(), so the icon appears with its picture and tip already in place.
        // The tray object must exist by now, as apply() uses it.
        apply(icon, data);
        icon.tray->show();
        return true;
    }
    case NIM_MODIFY:
        if (it == m_trayIcons.end())
            return false;
        apply(it->second, data);
        return true;
    case NIM_DELETE:
        if (it == m_trayIcons.end())
            return false;
        it->second.tray->hide();
        m_trayIcons.erase(it);
        return true;
    default:
        return false;
    }
}

// Changes only what uFlags marks, so a NIM_MODIFY that carries just a tip keeps the picture and
// callback message. An unknown icon handle leaves the current picture as it is.
void QtTrayShell::apply(Icon& icon, const NotifyIconData& data)
{
    if (data.uFlags & NIF_MESSAGE)
        icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) {
        const auto found = m_icons.find(data.hIcon);
        if (found != m_icons.end())
            icon.tray->setIcon(found->second);
    }
    if (data.uFlags & NIF_TIP)
        icon.tray->setToolTip(data.tipText());
}

void QtTrayShell::post(quint32 hWnd, quint32 callbackMessage, quint32 mouseMessage)
{
    // Posted, not sent: the window handles it from the event loop, as a shell notification arrives.
    const double x = double(mouseMessage) * twipsPerPixel();
    // The mouse message travels as a coordinate: WM_LBUTTONDOWN is 513, so at 15 twips per pixel x
    // is 7695, and the receiver gets 513 back by dividing by the same factor. Queuing also means a
    // procedure that deletes the icon does not destroy the QSystemTrayIcon in the middle of its
    // own signal.
    QMetaObject::invokeMethod(this, [this, hWnd, callbackMessage, x] {
        const auto found = m_windows.find(hWnd);
        if (found != m_windows.end() && found->second.proc) {
            // Called through a copy, because the procedure may call destroyWindow() and so erase
            // the stored one while it runs.
            const WindowProc proc = found->second.proc;
            proc(callbackMessage, x);
        }
    }, Qt::QueuedConnection);
}

int QtTrayShell::trackPopupMenu(const std::vector<MenuEntry>& entries, int defaultIndex)
{
    QMenu menu;
    std::vector<QAction*> actions;
    for (const MenuEntry& entry : entries) {
        QAction* action = entry.caption == QLatin1String("-") ? menu.addSeparator() : menu.addAction(entry.caption);
        action->setVisible(entry.visible);
        action->setEnabled(entry.enabled);
        // Separators and hidden entries are kept too, so that an action's position here equals its
        // index in entries.
        actions.push_back(action);
    }
    if (defaultIndex >= 0 && defaultIndex < int(actions.size()))
        menu.setDefaultAction(actions[defaultIndex]);
    // Runs a nested event loop until the menu closes, so posted messages can be handled meanwhile.
    // Dismissing the menu gives null, which matches no action and ends in -1.
    QAction* chosen = menu.exec(QCursor::pos());
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen)
            return int(i);
    return -1;
}

// The pointer stays owned by m_trayIcons and is valid only until the icon is deleted or its window
// destroyed.
QSystemTrayIcon* QtTrayShell::trayIcon(quint32 hWnd, quint32 uID) const
{
    const auto found = m_trayIcons.find({hWnd, uID});
    return found == m_trayIcons.end() ? nullptr : found->second.tray.get();
}

bool QtTrayShell::areaAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

} // namespace platform::tray
