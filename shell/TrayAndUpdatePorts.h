#pragma once

#include "platform/inet/Inet.h"
#include "shell/Controls.h"
#include "shell/Ports.h"
#include "shell/MainWindow.h"
#include "tray/TrayIcon.h"
#include "update/Update.h"

#include <memory>

namespace shell {

// The tray port over the tray component; its events go to the main window's handlers.
class TrayComponentPort final : public TrayPort {
public:
    explicit TrayComponentPort(platform::tray::TrayShell& shell) : m_shell(shell), m_tray(shell) {}

    void bind(MainWindow& window)
    {
        auto button = [](qint32 b) { return b == 2 ? Qt::RightButton : Qt::LeftButton; };
        m_tray.MenuClick = [&window](qint32 index, const QString& key) { window.m_frmSysTray_MenuClick(index, key); };
        m_tray.SysTrayDoubleClick = [&window, button](qint32 b) { window.m_frmSysTray_SysTrayDoubleClick(button(b)); };
        m_tray.SysTrayMouseDown = [&window, button](qint32 b) { window.m_frmSysTray_SysTrayMouseDown(button(b)); };
    }
    void create() override { m_tray.Form_Load(); }
    void addMenuItem(const QString& caption, const QString& key, bool isDefault) override { m_tray.AddMenuItem(caption, key, isDefault); }
    void setToolTip(const QString& text) override { m_tray.setToolTip(text); }
    void setIcon(const QPixmap& icon) override { m_tray.setIconHandle(m_shell.iconHandle(icon)); }
    void showMenu() override { m_tray.ShowMenu(); }
    void unload() override { m_tray.Form_Unload(); }
    bool areaAvailable() override { return m_shell.areaAvailable(); }
    tray::TrayIcon& component() { return m_tray; }

private:
    platform::tray::TrayShell& m_shell;
    tray::TrayIcon m_tray;
};

// The update port over the update subsystem, and the About page's links.
class UpdateSubsystemPort final : public UpdatePort {
public:
    void bind(std::unique_ptr<update::Update> update, const AboutPage& about)
    {
        m_update = std::move(update);
        update::Update* u = m_update.get();
        auto link = [u](ClickLabel* label, QString address) {
            if (label)
                QObject::connect(label, &ClickLabel::clicked, label, [u, address] { u->openWebPage(address); });
        };
        link(about.Label37, u->homePageUrl());
        const QString host = u->homePageUrl().section(QLatin1Char('/'), 0, -2);
        link(about.Label38, host + QStringLiteral("/fenwickclock.htm"));
        link(about.Label39, host + QStringLiteral("/tallowmail.htm"));
        link(about.Label40, host + QStringLiteral("/quillnotes.htm"));
    }
    bool downloading() override { return m_update && m_update->downloading(); }
    void checkForUpdate() override
    {
        if (m_update)
            m_update->checkForUpdate();
    }
    update::Update* subsystem() { return m_update.get(); }

private:
    std::unique_ptr<update::Update> m_update;
};

} // namespace shell
