/*
 * Keeps an icon in the notification area and turns the mouse messages Windows sends about it into
 * events. One record, m_iconData, is updated by the setters and sent whole by notify() for adding,
 * changing and deleting. Mouse messages come back through a hidden window's callback into
 * onIconMessage(), which decodes them. The popup menu works apart from the record. Call addIcon()
 * before setting a tip or icon, since it puts its own values in the record.
 */
#include "tray/TrayIcon.h"

#include <cstring>

namespace tray {

using namespace platform::tray;

namespace {
QString tipField(const QString& textWithNul)
{
    QString field = textWithNul.left(kTipSize);
    return field.leftJustified(kTipSize, QLatin1Char(' '));
}
} // namespace

TrayIcon::TrayIcon(TrayShell& shell) : m_shell(shell) {}

TrayIcon::~TrayIcon()
{
    if (m_loaded)
        removeIcon();
}

void TrayIcon::addIcon()
{
    if (m_loaded)
        return;
    // The icon reports with WM_MOUSEMOVE, so its mouse message arrives where a real move carries
    // the x position; other window messages are dropped here.
    m_window = m_shell.createWindow(QLatin1String(kCaption), [this](quint32 message, double x) {
        if (message == WM_MOUSEMOVE)
            onIconMessage(x);
    });
    m_iconData.hWnd = m_window;
    m_iconData.uID = m_shell.windowIcon(m_window);
    m_iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_iconData.uCallbackMessage = WM_MOUSEMOVE;
    m_iconData.hIcon = m_iconData.uID;
    storeTip(QStringLiteral("Orvanto") + QChar(0));
    m_iconData.cbSize = kRecordSize;
    m_loaded = true;
    notify(NIM_ADD);
}

void TrayIcon::removeIcon()
{
    if (!m_loaded)
        return;
    // The record names the icon by window and id, so the icon goes before the window it refers to.
    notify(NIM_DELETE);
    m_shell.destroyWindow(m_window);
    m_loaded = false;
}

void TrayIcon::notify(quint32 message)
{
    m_shell.Shell_NotifyIconA(message, m_iconData.toBytes()); // the result is never looked at
}

void TrayIcon::storeTip(const QString& textWithNul)
{
    m_tip = tipField(textWithNul);
    // The system's ANSI code page: what it cannot hold becomes "?".
    const QByteArray ansi = m_tip.toLatin1();
    std::memcpy(m_iconData.szTip.data(), ansi.constData(), kTipSize);
}

QString TrayIcon::toolTip() const
{
    // The field is the text, a NUL and spaces up to 64 characters, so "Orvanto" reads back as its
    // 7 characters. A text of 64 or more leaves no room for the NUL and comes back cut to 64.
    const qsizetype nul = m_tip.indexOf(QChar(0));
    return nul < 0 ? m_tip : m_tip.left(nul);
}

void TrayIcon::setToolTip(const QString& text)
{
    const QString withNul = text + QChar(0);
    if (m_tip == withNul)
        return;
    storeTip(withNul);
    m_iconData.uFlags = NIF_TIP;
    notify(NIM_MODIFY);
}

void TrayIcon::setIconHandle(quint32 handle)
{
    if (handle == m_iconData.hIcon)
        return;
    m_iconData.hIcon = handle;
    m_iconData.uFlags = NIF_ICON;
    notify(NIM_MODIFY);
}

qint32 TrayIcon::addMenuItem(const QString& caption, const QString& key, bool isDefault)
{
    qint32 index = 0;
    // The list starts with one blank item, which the first call fills and returns as 0; the second
    // call appends and returns 1.
    if (!m_menuItemsExist) {
        m_menuItemsExist = true;
    } else {
        index = qint32(m_items.size());
        m_items.push_back(MenuItem{});
    }
    MenuItem& item = m_items[size_t(index)];
    item.visible = true;
    item.tag = key;
    item.caption = caption;
    if (isDefault)
        m_defaultIndex = index;
    return index;
}

void TrayIcon::enableMenuItem(qint32 index, bool enabled)
{
    if (isValidIndex(index))
        m_items[size_t(index)].enabled = enabled;
}

qint32 TrayIcon::removeMenuItem(qint32 index)
{
    if (!isValidIndex(index))
        return 0;
    // Item 0 is blanked rather than erased, so m_items never becomes empty.
    if (index == 0) {
        m_items[0].caption.clear();
        return 0;
    }
    for (size_t i = size_t(index) + 1; i < m_items.size(); ++i) {
        m_items[i - 1].caption = m_items[i].caption;
        m_items[i - 1].tag = m_items[i].tag;
    }
    m_items.pop_back();
    return 0;
}

void TrayIcon::setDefaultMenuIndex(qint32 index) { m_defaultIndex = isValidIndex(index) ? index : 0; }

void TrayIcon::showMenu()
{
    std::vector<MenuEntry> entries;
    entries.reserve(m_items.size());
    // Hidden and disabled items are passed too, so the chosen position is also an index into
    // m_items.
    for (const MenuItem& item : m_items)
        entries.push_back(MenuEntry{item.caption, item.visible, item.enabled});
    const int chosen = m_shell.trackPopupMenu(entries, m_defaultIndex >= 0 ? m_defaultIndex : -1);
    // The menu ran its own loop: the items may have changed meanwhile.
    if (chosen >= 0 && isValidIndex(chosen) && onMenuClicked) {
        // A copy, because the handler may change m_items while it still uses the key.
        const QString key = m_items[size_t(chosen)].tag;
        onMenuClicked(chosen, key);
    }
}

void TrayIcon::onIconMessage(double x)
{
    auto raise = [](const std::function<void(qint32)>& event, qint32 button) {
        if (event)
            event(button);
    };
    // x is the message number times the twips per pixel, 15 at 96 dpi or 12 at 120: WM_MOUSEMOVE,
    // 512, arrives as 7680 or 6144. The handled messages give no product common to both scales.
    for (const int factor : {15, 12}) {
        auto is = [&](quint32 message) { return x == double(message) * factor; };
        if (is(WM_MOUSEMOVE)) {
            if (onIconMouseMoved)
                onIconMouseMoved();
        } else if (is(WM_LBUTTONDOWN)) {
            raise(onIconMousePressed, 1);
        } else if (is(WM_LBUTTONUP)) {
            raise(onIconMouseReleased, 1);
        } else if (is(WM_LBUTTONDBLCLK)) {
            raise(onIconDoubleClicked, 1);
        } else if (is(WM_RBUTTONDOWN)) {
            raise(onIconMousePressed, 2);
        } else if (is(WM_RBUTTONUP)) {
            raise(onIconMouseReleased, 2);
        } else if (is(WM_RBUTTONDBLCLK)) {
            raise(onIconDoubleClicked, 2);
        } else {
            continue;
        }
        return;
    }
}

} // namespace tray
