#pragma once

#include "platform/tray/NotifyIcon.h"

#include <QString>

#include <functional>
#include <vector>

namespace tray {

// One icon in the notification area with its tip, its icon and a popup menu of keyed items. Mouse
// actions on the icon and menu choices come back as events; it knows nothing of its owner's items.
class TrayIcon {
public:
    struct MenuItem {
        QString caption;
        QString tag; // the item's key
        bool visible = false;
        bool enabled = true;
    };

    explicit TrayIcon(platform::tray::TrayShell& shell);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The window's load (adds the icon) and unload (removes it; never refused).
    void Form_Load();
    void Form_Unload();

    QString ToolTip() const;
    void setToolTip(const QString& text);
    quint32 IconHandle() const { return m_IconData.hIcon; }
    void setIconHandle(quint32 handle);
    qint32 AddMenuItem(const QString& caption, const QString& key, bool isDefault);
    void EnableMenuItem(qint32 index, bool enabled);
    qint32 RemoveMenuItem(qint32 index);
    qint32 DefaultMenuIndex() const { return m_DefaultIndex; }
    void setDefaultMenuIndex(qint32 index);
    void ShowMenu();

    // Events; the button is 1 for the left and 2 for the right one.
    std::function<void(qint32 button)> SysTrayMouseDown;
    std::function<void(qint32 button)> SysTrayMouseUp;
    std::function<void()> SysTrayMouseMove;
    std::function<void(qint32 button)> SysTrayDoubleClick;
    std::function<void(qint32 index, const QString& key)> MenuClick;

    // The hidden window's mouse-move handler: x carries the icon's mouse message in twips.
    void Form_MouseMove(double xTwips);

    const std::vector<MenuItem>& mnuSysTray() const { return m_items; }
    const platform::tray::NotifyIconData& iconData() const { return m_IconData; }

    static constexpr const char* kCaption = "Sys Tray Interface";

private:
    bool IsValidIndex(qint32 index) const { return index >= 0 && index < qint32(m_items.size()); }
    void notify(quint32 message);
    void storeTip(const QString& field);

    platform::tray::TrayShell& m_shell;
    platform::tray::NotifyIconData m_IconData;
    QString m_tip; // always 64 characters
    bool m_MenuItemsExist = false;
    qint32 m_DefaultIndex = 0;
    std::vector<MenuItem> m_items{MenuItem{}};
    quint32 m_hWnd = 0;
    bool m_loaded = false;
};

} // namespace tray
