#pragma once

#include "platform/tray/NotifyIcon.h"

#include <QIcon>
#include <QObject>

#include <map>
#include <memory>

class QSystemTrayIcon;

namespace platform::tray {

// The notification area through QSystemTrayIcon (a StatusNotifierItem or an XEmbed icon). The icon's
// mouse actions are posted to the hidden window as its callback message, as the shell does it.
class QtTrayShell final : public QObject, public TrayShell {
    Q_OBJECT
public:
    QtTrayShell();
    ~QtTrayShell() override;

    quint32 createWindow(const QString& caption, WindowProc proc) override;
    void destroyWindow(quint32 hWnd) override;
    quint32 windowIcon(quint32 hWnd) override;
    quint32 iconHandle(const QPixmap& picture) override;
    bool Shell_NotifyIconA(quint32 message, const QByteArray& record) override;
    int trackPopupMenu(const std::vector<MenuEntry>& entries, int defaultIndex) override;
    bool areaAvailable() const override;

    // The icon of a window, for tests at this level.
    QSystemTrayIcon* trayIcon(quint32 hWnd, quint32 uID) const;
    // The twips per pixel the callback carries: the screen's factor when it is one the decoders know
    // (15 at 96 dots per inch, 12 at 120), otherwise 15, so the icon never goes deaf on other screens.
    static int twipsPerPixel();

private:
    struct Window {
        QString caption;
        WindowProc proc;
    };
    struct Icon {
        std::unique_ptr<QSystemTrayIcon> tray;
        quint32 callbackMessage = 0;
    };
    void apply(Icon& icon, const NotifyIconData& data);
    void post(quint32 hWnd, quint32 callbackMessage, quint32 mouseMessage);

    quint32 m_nextWindow = 0x100;
    quint32 m_nextIcon = 0x10;
    std::map<quint32, Window> m_windows;
    std::map<quint32, QIcon> m_icons;
    std::map<qint64, quint32> m_iconByPicture;
    std::map<std::pair<quint32, quint32>, Icon> m_trayIcons;
    quint32 m_appIcon = 0;
};

} // namespace platform::tray
