/*
 * Looks for a newer version, offers it, and downloads, verifies, saves and starts the update
 * program. checkForUpdate() reads the list and, on Yes, stores the version in m_offered and calls
 * download(). The signature check uses m_offered, so download() without an accepted offer ends in
 * downloadFailed(). Transfer states arrive in the shared m_lastTransferState, which must be read
 * before the next fetch replaces it.
 */
#include "update/Update.h"

#include "update/SignatureCheck.h"
#include "update/UpdateKeys.h"
#include "update/VersionList.h"
#include "update/DownloadWindow.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace update {

using platform::inet::Inet;

Update::Update(Deps deps) : m_d(std::move(deps)), m_webLink(m_d.desktop, m_d.dialogs)
{
    m_d.inet.StateChanged = [this](int state) { m_lastTransferState = state; };
}

QString Update::host(const settings::keys::Key& key) const
{
    QString address = m_d.store.get(key).trimmed();
    // The paths added to this begin with "/", so trailing slashes in the setting would double it.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString Update::versionListUrl() const { return host(keys::site) + QStringLiteral("/versions.txt"); }
QString Update::updateProgramUrl() const { return host(keys::downloads) + QStringLiteral("/downloads/orvantoupdate.exe"); }
QString Update::homePageUrl() const { return host(keys::downloads) + QStringLiteral("/orvanto.htm"); }

QString Update::productPageUrl() const
{
    // The page where the user fetches a program by hand: never over plain http.
    QUrl url(host(keys::site) + QStringLiteral("/orvanto"));
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        url.setScheme(QStringLiteral("https"));
        // Port 80 belongs to plain http; -1 drops it so https uses its own default. Another port,
        // such as 8080, is kept.
        if (url.port() == 80)
            url.setPort(-1);
    }
    return url.toString();
}

void Update::checkForUpdate()
{
    if (!m_d.systemUtilities.isOnline() || m_updateChecked)
        return;
    // Set before the fetch, so a tick arriving while the fetch or a box waits does not start a
    // second check. Being offline does not use up the check, but a failed fetch does.
    m_updateChecked = true;
    m_versionListText = m_d.inet.OpenURL(versionListUrl(), kVersionListLimits);
    if (m_d.inet.StillExecuting())
        return;
    if (m_versionListText.toLower().indexOf(QLatin1String("orvanto")) < 0)
        return;
    const QString version = versionInList(m_versionListText);
    if (!isNewer(version, m_d.runningText))
        return;
    const QString app = QLatin1String(settings::keys::kApp);
    const QString section = QLatin1String(settings::keys::kVersion);
    // The setting is named after the version, so one answered offer silences that version and a
    // later one is still offered.
    if (m_d.store.read(app, section, version, QLatin1String(settings::keys::kVersionAskedDefault)) == QLatin1String("1"))
        return;
    m_d.sayer.say(QStringLiteral("There is an update available, do you want to fetch it?"));
    const QString text = QStringLiteral("There is a new version of Orvanto available.\r\nYou have version ") + m_d.runningText
                         + QStringLiteral(", and the new version number\r\nis ") + version
                         + QStringLiteral(". Do you want me to download it now for you?");
    const platform::MsgResult answer =
        m_d.dialogs.messageBox(text, platform::MsgIcon::None, platform::MsgButtons::YesNo, QStringLiteral("NewVersion"));
    // Written whatever the answer, so the same version is not asked about again.
    m_d.store.write(app, section, version, QStringLiteral("1"));
    if (answer == platform::MsgResult::Yes) {
        m_offered = version;
        download();
    }
}

bool Update::downloadSucceeded(const QByteArray& bytes, int lastState)
{
    if (lastState != Inet::icResponseCompleted && lastState != Inet::icResponseReceived)
        return false;
    // Never back to an older program: only a newer version is installed, and the maker's key must
    // have signed exactly these bytes as that version.
    if (!isNewer(m_offered, m_d.runningText))
        return false;
    const QByteArray signature = m_d.inet.OpenURLBytes(updateProgramUrl() + QStringLiteral(".sig"), kSignatureLimits);
    // The signature's fetch reports into m_lastTransferState, while lastState holds the program's
    // own result.
    if (m_lastTransferState != Inet::icResponseCompleted && m_lastTransferState != Inet::icResponseReceived)
        return false;
    return signedBy(m_offered, bytes, signature, m_d.store.get(keys::updatekey));
}

bool Update::save(const QByteArray& bytes) const
{
    // A scratch file flushed to disk and renamed: the real name only ever holds the whole program.
    QSaveFile out(updateFile());
    // A short write counts as failure. Returning before commit() discards the scratch file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // Set before the rename, so the file is executable from the moment it has its real name.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    return out.commit();
}

void Update::download()
{
    m_d.sayer.say(QStringLiteral("\\emp\\This will take me about 8 minutes to get. Just carry on as normal. \\emp\\I will call "
                               "you when the update has downloaded!"));
    m_downloading = true;
    const QString file = updateFile();
    // An update program left by an earlier download must not remain if this one fails.
    QFile::remove(file);

    auto window = std::make_unique<DownloadWindow>(m_d.clock);
    window->onWindowLoaded();
    window->show();

    m_lastTransferState = 0;
    QByteArray bytes = m_d.inet.OpenURLBytes(updateProgramUrl(), kProgramLimits);
    // Copied now, because downloadSucceeded() fetches the signature and that changes the member.
    const int lastState = m_lastTransferState;
    // The order matters: save() runs only for bytes whose signature was accepted.
    const bool ok = downloadSucceeded(bytes, lastState) && save(bytes);
    bytes = QByteArray(); // not held while the box waits
    window->hide();
    // Hiding is not enough, as a further tick of the flash timer would show the window again.
    window.reset();

    if (!ok) {
        downloadFailed();
        return;
    }
    m_d.sayer.say(QStringLiteral("Your file has now downloaded"));
    m_downloading = false;
    m_d.dialogs.messageBox(
        QStringLiteral("The update has now downloaded. I will close this software and then start the update installing."),
        platform::MsgIcon::Information, platform::MsgButtons::Ok, platform::Dialogs::applicationTitle());
    // The program closes only for an update that is running.
    if (!m_d.desktop.startProgram(file)) {
        downloadFailed();
        return;
    }
    if (m_d.unloadMain)
        m_d.unloadMain();
}

void Update::downloadFailed()
{
    m_downloading = false;
    m_d.sayer.say(QStringLiteral("There was an error whilst downloading!"));
    const platform::MsgResult answer = m_d.dialogs.messageBox(
        QStringLiteral("Sorry, there was an error whilst downloading the update file. Do you want to connect to the Internet "
                       "so that you can download the update file manually?"),
        platform::MsgIcon::None, platform::MsgButtons::YesNo, QStringLiteral("Error!"));
    if (answer == platform::MsgResult::Yes)
        openWebPage(productPageUrl());
    // This also covers a saved program that could not be started; when nothing was saved there is
    // nothing to remove.
    QFile::remove(updateFile());
}

} // namespace update
