#pragma once

#include "character/Say.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/inet/Inet.h"
#include "platform/web/DesktopShell.h"
#include "settings/SettingsStore.h"
#include "settings/SystemUtilities.h"
#include "update/WebLink.h"

#include <functional>

namespace update {

// The once-per-run update check with its offer, the download of the update program and the web
// links; the main window's update members.
class Update {
public:
    struct Deps {
        platform::Clock& clock;
        platform::inet::Inet& inet;
        settings::SettingsStore& store;
        settings::SystemUtilities& systemUtilities;
        character::Sayer& sayer;
        platform::Dialogs& dialogs;
        platform::web::DesktopShell& desktop;
        QString homeFolder; // where the update program is written
        QString runningText; // "1.6.0"
        std::function<void()> unloadMain; // the main window's unload: the shut-down
    };
    explicit Update(Deps deps);

    // What each fetch may take: the list and the signature are small; the program has a cap, and
    // every fetch a deadline besides the control's 60 s of silence.
    static constexpr platform::inet::Inet::Limits kVersionListLimits{64 * 1024, 2 * 60 * 1000};
    static constexpr platform::inet::Inet::Limits kSignatureLimits{4 * 1024, 2 * 60 * 1000};
    static constexpr platform::inet::Inet::Limits kProgramLimits{256 * 1024 * 1024, 15 * 60 * 1000};

    // Run by each tick of hideTimer.
    void checkForUpdate();
    // Run on Yes to the offer.
    void download();
    void openWebPage(const QString& address) { m_webLink.openWebPage(address); }

    bool downloading() const { return m_downloading; }
    bool updateChecked() const { return m_updateChecked; }
    int lastTransferState() const { return m_lastTransferState; }
    const QString& versionListText() const { return m_versionListText; }

    // Addresses, from the settings.
    QString versionListUrl() const;
    QString updateProgramUrl() const;
    QString productPageUrl() const; // the manual download, on the maker's web site; always https
    QString homePageUrl() const; // the About page's link, on the second host
    QString updateFile() const { return m_d.homeFolder + QStringLiteral("/orvantoupdate.exe"); }

private:
    QString host(const settings::keys::Key& key) const;
    bool downloadSucceeded(const QByteArray& bytes, int lastState);
    bool save(const QByteArray& bytes) const;
    void downloadFailed();

    Deps m_d;
    WebLink m_webLink;
    bool m_updateChecked = false;
    bool m_downloading = false;
    int m_lastTransferState = 0;
    QString m_versionListText;
    QString m_offered; // the version text the user said Yes to
};

} // namespace update
