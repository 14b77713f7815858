#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace platform::tray {

inline constexpr quint32 NIM_ADD = 0;
inline constexpr quint32 NIM_MODIFY = 1;
inline constexpr quint32 NIM_DELETE = 2;

inline constexpr quint32 NIF_MESSAGE = 1;
inline constexpr quint32 NIF_ICON = 2;
inline constexpr quint32 NIF_TIP = 4;

inline constexpr quint32 WM_MOUSEMOVE = 0x200;
inline constexpr quint32 WM_LBUTTONDOWN = 0x201;
inline constexpr quint32 WM_LBUTTONUP = 0x202;
inline constexpr quint32 WM_LBUTTONDBLCLK = 0x203;
inline constexpr quint32 WM_RBUTTONDOWN = 0x204;
inline constexpr quint32 WM_RBUTTONUP = 0x205;
inline constexpr quint32 WM_RBUTTONDBLCLK = 0x206;
inline constexpr quint32 WM_MBUTTONDOWN = 0x207;
inline constexpr quint32 WM_MBUTTONUP = 0x208;

inline constexpr int kRecordSize = 88;
inline constexpr int kTipSize = 64;

// The icon record in its ANSI form: six 32-bit little-endian fields and a 64-byte tip.
struct NotifyIconData {
    quint32 cbSize = 0;
    quint32 hWnd = 0;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    quint32 hIcon = 0;
    std::array<char, kTipSize> szTip{};

    QByteArray toBytes() const;
    // A record of the wrong size decodes with cbSize 0.
    static NotifyIconData fromBytes(const QByteArray& bytes);
    // The tip up to its NUL, decoded from the ANSI code page.
    QString tipText() const;
};

struct MenuEntry {
    QString caption; // "-" is a separator line
    bool visible = true;
    bool enabled = true;
};

// The shell's side of the notification area.
class TrayShell {
public:
    virtual ~TrayShell() = default;

    // A hidden window that receives the icon's callback message; x is what the message's mouse-move
    // carries, in twips: the icon's own mouse message times the screen's twips per pixel.
    using WindowProc = std::function<void(quint32 message, double xTwips)>;
    virtual quint32 createWindow(const QString& caption, WindowProc proc) = 0;
    virtual void destroyWindow(quint32 hWnd) = 0;
    // The window's own icon.
    virtual quint32 windowIcon(quint32 hWnd) = 0;
    // A handle for a picture; the same picture gives the same handle.
    virtual quint32 iconHandle(const QPixmap& picture) = 0;

    // Adds, modifies or deletes an icon from its 88-byte record.
    virtual bool Shell_NotifyIconA(quint32 message, const QByteArray& record) = 0;

    // Pops the menu up at the mouse; returns when it closes, with the chosen entry or -1.
    virtual int trackPopupMenu(const std::vector<MenuEntry>& entries, int defaultIndex) = 0;

    // Whether the desktop has a notification area now, so that an icon there can be clicked.
    virtual bool areaAvailable() const = 0;
};

} // namespace platform::tray
