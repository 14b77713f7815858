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

    // Adds the icon with its hidden window, and removes both again (never refused).
    void addIcon();
    void removeIcon();

    QString toolTip() const;
    void setToolTip(const QString& text);
    quint32 iconHandle() const { return m_iconData.hIcon; }
    void setIconHandle(quint32 handle);
    qint32 addMenuItem(const QString& caption, const QString& key, bool isDefault);
    void enableMenuItem(qint32 index, bool enabled);
    qint32 removeMenuItem(qint32 index);
    qint32 defaultMenuIndex() const { return m_defaultIndex; }
    void setDefaultMenuIndex(qint32 index);
    void showMenu();

    // Events; the button is 1 for the left and 2 for the right one.
    std::function<void(qint32 button)> onIconMousePressed;
    std::function<void(qint32 button)> onIconMouseReleased;
    std::function<void()> onIconMouseMoved;
    std::function<void(qint32 button)> onIconDoubleClicked;
    std::function<void(qint32 index, const QString& key)> onMenuClicked;

    // The hidden window's mouse-move handler: x carries the icon's mouse message in twips.
    void onIconMessage(double xTwips);

    const std::vector<MenuItem>& menuItems() const { return m_items; }
    const platform::tray::NotifyIconData& iconData() const { return m_iconData; }

    static constexpr const char* kCaption = "Sys Tray Interface";

private:
    bool isValidIndex(qint32 index) const { return index >= 0 && index < qint32(m_items.size()); }
    void notify(quint32 message);
    void storeTip(const QString& field);

    platform::tray::TrayShell& m_shell;
    platform::tray::NotifyIconData m_iconData;
    QString m_tip; // always 64 characters
    bool m_menuItemsExist = false;
    qint32 m_defaultIndex = 0;
    std::vector<MenuItem> m_items{MenuItem{}};
    quint32 m_window = 0;
    bool m_loaded = false;
};

} // namespace tray
