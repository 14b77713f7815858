#pragma once

#include "platform/tray/NotifyIcon.h"

#include <map>
#include <optional>

namespace platform::tray {

// The notification area for tests: keeps every call and the icon as the user would see it, and lets
// a test click the icon (the callback arrives at once, carrying the message times the factor).
class FakeTrayShell final : public TrayShell {
public:
    struct Call {
        quint32 message;
        NotifyIconData data;
    };
    struct Popup {
        std::vector<MenuEntry> entries;
        int defaultIndex;
    };

    bool areaAvailable() const override { return true; }

    quint32 createWindow(const QString& caption, WindowProc proc) override
    {
        m_caption = caption;
        m_proc = std::move(proc);
        return m_hWnd;
    }
    void destroyWindow(quint32) override { m_proc = {}; }
    quint32 windowIcon(quint32) override { return kWindowIcon; }
    quint32 iconHandle(const QPixmap& picture) override
    {
        const auto found = m_handles.find(picture.cacheKey());
        if (found != m_handles.end())
            return found->second;
        return m_handles[picture.cacheKey()] = m_nextIcon++;
    }
    bool Shell_NotifyIconA(quint32 message, const QByteArray& record) override
    {
        const NotifyIconData data = NotifyIconData::fromBytes(record);
        m_calls.push_back({message, data});
        m_sizes.push_back(int(record.size()));
        if (message == NIM_ADD) {
            m_shown = true;
            m_tip = data.tipText();
            m_icon = data.hIcon;
        } else if (message == NIM_MODIFY) {
            if (data.uFlags & NIF_TIP)
                m_tip = data.tipText();
            if (data.uFlags & NIF_ICON)
                m_icon = data.hIcon;
        } else if (message == NIM_DELETE) {
            m_shown = false;
        }
        return true;
    }
    int trackPopupMenu(const std::vector<MenuEntry>& entries, int defaultIndex) override
    {
        m_popups.push_back({entries, defaultIndex});
        const int choice = m_nextChoice.value_or(-1);
        m_nextChoice.reset();
        return choice;
    }

    // What the user sees.
    bool shown() const { return m_shown; }
    QString tip() const { return m_tip; }
    quint32 icon() const { return m_icon; }
    const std::vector<Call>& calls() const { return m_calls; }
    const std::vector<int>& recordSizes() const { return m_sizes; }
    const std::vector<Popup>& popups() const { return m_popups; }
    QString windowCaption() const { return m_caption; }

    // The user's actions: a mouse message on the icon, at a factor of 15 or 12 twips per pixel.
    void mouse(quint32 mouseMessage, int twipsPerPixel = 15)
    {
        if (m_proc && m_shown)
            m_proc(WM_MOUSEMOVE, double(mouseMessage) * twipsPerPixel);
    }
    // The entry the next popup menu returns (none: the menu is dismissed).
    void chooseNext(int index) { m_nextChoice = index; }

    static constexpr quint32 kWindowIcon = 0x77;

private:
    quint32 m_hWnd = 0x1234;
    QString m_caption;
    WindowProc m_proc;
    std::map<qint64, quint32> m_handles;
    quint32 m_nextIcon = 0x100;
    std::vector<Call> m_calls;
    std::vector<int> m_sizes;
    std::vector<Popup> m_popups;
    std::optional<int> m_nextChoice;
    bool m_shown = false;
    QString m_tip;
    quint32 m_icon = 0;
};

} // namespace platform::tray
