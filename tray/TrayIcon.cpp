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
        Form_Unload();
}

void TrayIcon::Form_Load()
{
    if (m_loaded)
        return;
    m_hWnd = m_shell.createWindow(QLatin1String(kCaption), [this](quint32 message, double x) {
        if (message == WM_MOUSEMOVE)
            Form_MouseMove(x);
    });
    m_IconData.hWnd = m_hWnd;
    m_IconData.uID = m_shell.windowIcon(m_hWnd);
    m_IconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_IconData.uCallbackMessage = WM_MOUSEMOVE;
    m_IconData.hIcon = m_IconData.uID;
    storeTip(QStringLiteral("Orvanto") + QChar(0));
    m_IconData.cbSize = kRecordSize;
    m_loaded = true;
    notify(NIM_ADD);
}

void TrayIcon::Form_Unload()
{
    if (!m_loaded)
        return;
    notify(NIM_DELETE);
    m_shell.destroyWindow(m_hWnd);
    m_loaded = false;
}

void TrayIcon::notify(quint32 message)
{
    m_shell.Shell_NotifyIconA(message, m_IconData.toBytes()); // the result is never looked at
}

void TrayIcon::storeTip(const QString& textWithNul)
{
    m_tip = tipField(textWithNul);
    // The system's ANSI code page: what it cannot hold becomes "?".
    const QByteArray ansi = m_tip.toLatin1();
    std::memcpy(m_IconData.szTip.data(), ansi.constData(), kTipSize);
}

QString TrayIcon::ToolTip() const
{
    const qsizetype nul = m_tip.indexOf(QChar(0));
    return nul < 0 ? m_tip : m_tip.left(nul);
}

void TrayIcon::setToolTip(const QString& text)
{
    const QString withNul = text + QChar(0);
    if (m_tip == withNul)
        return;
    storeTip(withNul);
    m_IconData.uFlags = NIF_TIP;
    notify(NIM_MODIFY);
}

void TrayIcon::setIconHandle(quint32 handle)
{
    if (handle == m_IconData.hIcon)
        return;
    m_IconData.hIcon = handle;
    m_IconData.uFlags = NIF_ICON;
    notify(NIM_MODIFY);
}

qint32 TrayIcon::AddMenuItem(const QString& caption, const QString& key, bool isDefault)
{
    qint32 index = 0;
    if (!m_MenuItemsExist) {
        m_MenuItemsExist = true;
    } else {
        index = qint32(m_items.size());
        m_items.push_back(MenuItem{});
    }
    MenuItem& item = m_items[size_t(index)];
    item.visible = true;
    item.tag = key;
    item.caption = caption;
    if (isDefault)
        m_DefaultIndex = index;
    return index;
}

void TrayIcon::EnableMenuItem(qint32 index, bool enabled)
{
    if (IsValidIndex(index))
        m_items[size_t(index)].enabled = enabled;
}

qint32 TrayIcon::RemoveMenuItem(qint32 index)
{
    if (!IsValidIndex(index))
        return 0;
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

void TrayIcon::setDefaultMenuIndex(qint32 index) { m_DefaultIndex = IsValidIndex(index) ? index : 0; }

void TrayIcon::ShowMenu()
{
    std::vector<MenuEntry> entries;
    entries.reserve(m_items.size());
    for (const MenuItem& item : m_items)
        entries.push_back(MenuEntry{item.caption, item.visible, item.enabled});
    const int chosen = m_shell.trackPopupMenu(entries, m_DefaultIndex >= 0 ? m_DefaultIndex : -1);
    // The menu ran its own loop: the items may have changed meanwhile.
    if (chosen >= 0 && IsValidIndex(chosen) && MenuClick) {
        const QString key = m_items[size_t(chosen)].tag;
        MenuClick(chosen, key);
    }
}

void TrayIcon::Form_MouseMove(double x)
{
    auto raise = [](const std::function<void(qint32)>& event, qint32 button) {
        if (event)
            event(button);
    };
    for (const int factor : {15, 12}) {
        auto is = [&](quint32 message) { return x == double(message) * factor; };
        if (is(WM_MOUSEMOVE)) {
            if (SysTrayMouseMove)
                SysTrayMouseMove();
        } else if (is(WM_LBUTTONDOWN)) {
            raise(SysTrayMouseDown, 1);
        } else if (is(WM_LBUTTONUP)) {
            raise(SysTrayMouseUp, 1);
        } else if (is(WM_LBUTTONDBLCLK)) {
            raise(SysTrayDoubleClick, 1);
        } else if (is(WM_RBUTTONDOWN)) {
            raise(SysTrayMouseDown, 2);
        } else if (is(WM_RBUTTONUP)) {
            raise(SysTrayMouseUp, 2);
        } else if (is(WM_RBUTTONDBLCLK)) {
            raise(SysTrayDoubleClick, 2);
        } else {
            continue;
        }
        return;
    }
}

} // namespace tray
