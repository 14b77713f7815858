/*
 * Connects the shell's tray and update interfaces to the components that do the work. Calls from
 * the shell are passed straight on, while tray events and link clicks come back through handlers
 * that bind installs. The update port owns its subsystem from bind onwards and, until then,
 * reports no download and ignores update checks.
 */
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

    // The handlers hold the window by reference, so it must outlive any event the tray component
    // can still raise.
    void bind(MainWindow& window)
    {
        // Button 2 is the right one; every other number counts as left.
        auto button = [](qint32 b) { return b == 2 ? Qt::RightButton : Qt::LeftButton; };
        m_tray.onMenuClicked = [&window](qint32 index, const QString& key) { window.onTrayMenuClicked(index, key); };
        m_tray.onIconDoubleClicked = [&window, button](qint32 b) { window.onTrayDoubleClicked(button(b)); };
        m_tray.onIconMousePressed = [&window, button](qint32 b) { window.onTrayMousePressed(button(b)); };
    }
    void create() override { m_tray.addIcon(); }
    void addMenuItem(const QString& caption, const QString& key, bool isDefault) override { m_tray.addMenuItem(caption, key, isDefault); }
    void setToolTip(const QString& text) override { m_tray.setToolTip(text); }
    void setIcon(const QPixmap& icon) override { m_tray.setIconHandle(m_shell.iconHandle(icon)); }
    void showMenu() override { m_tray.showMenu(); }
    void unload() override { m_tray.removeIcon(); }
    bool areaAvailable() override { return m_shell.areaAvailable(); }
    tray::TrayIcon& component() { return m_tray; }

private:
    platform::tray::TrayShell& m_shell;
    tray::TrayIcon m_tray;
};

// The update port over the update subsystem, and the About page's links.
class UpdateSubsystemPort final : public UpdatePort {
public:
    // The update must not be null, since its home page is read at once. The link handlers keep a
    // plain pointer to it, so it has to live for as long as the labels can be clicked.
    void bind(std::unique_ptr<update::Update> update, const AboutPage& about)
    {
        m_update = std::move(update);
        update::Update* u = m_update.get();
        auto link = [u](ClickLabel* label, QString address) {
            // A page without this label is accepted. The label is also the connection's context,
            // so the connection ends with it.
            if (label)
                QObject::connect(label, &ClickLabel::clicked, label, [u, address] { u->openWebPage(address); });
        };
        link(about.websiteLink, u->homePageUrl());
        // Drops the part after the last slash, so the other pages are looked for beside the home
        // page: "site/a/index.htm" gives "site/a".
        const QString host = u->homePageUrl().section(QLatin1Char('/'), 0, -2);
        link(about.clockProgramLink, host + QStringLiteral("/fenwickclock.htm"));
        link(about.mailProgramLink, host + QStringLiteral("/tallowmail.htm"));
        link(about.notesProgramLink, host + QStringLiteral("/quillnotes.htm"));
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
