#include "update/Update.h"

#include "update/SignatureCheck.h"
#include "update/UpdateKeys.h"
#include "update/VersionList.h"
#include "update/frm_download.h"

#include <QFile>

#include <memory>

namespace update {

using platform::inet::Inet;

Update::Update(Deps deps) : m_d(std::move(deps)), m_linkup(m_d.desktop, m_d.dialogs, m_d.homeFolder)
{
    m_d.Inet.StateChanged = [this](int state) { m_inetstate = state; };
}

QString Update::host(const shell::keys::Key& key) const
{
    QString address = m_d.store.get(key).trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString Update::versionListUrl() const { return host(keys::site) + QStringLiteral("/versions.txt"); }
QString Update::updateProgramUrl() const { return host(keys::downloads) + QStringLiteral("/downloads/orvantoupdate.exe"); }
QString Update::productPageUrl() const { return host(keys::site) + QStringLiteral("/orvanto"); }
QString Update::homePageUrl() const { return host(keys::downloads) + QStringLiteral("/orvanto.htm"); }

void Update::updateCheck()
{
    if (!m_d.marrowby.isonline() || m_updatechecked)
        return;
    m_updatechecked = true;
    m_txtCodes = m_d.Inet.OpenURL(versionListUrl());
    if (m_d.Inet.StillExecuting())
        return;
    const QString version = versionInList(m_txtCodes);
    if (m_txtCodes.toLower().indexOf(QLatin1String("orvanto")) < 0)
        return;
    if (!isNewer(version, m_d.runningText, m_d.runningDigits))
        return;
    const QString app = QLatin1String(shell::keys::kApp);
    const QString section = QLatin1String(shell::keys::kVersion);
    if (m_d.store.read(app, section, version, QLatin1String(shell::keys::kVersionAskedDefault)) == QLatin1String("1"))
        return;
    m_d.say.say(QStringLiteral("There is an update available, do you want to fetch it?"));
    const QString text = QStringLiteral("There is a new version of Orvanto available.\r\nYou have version ") + m_d.runningText
                         + QStringLiteral(", and the new version number\r\nis ") + version
                         + QStringLiteral(". Do you want me to download it now for you?");
    const platform::MsgResult answer =
        m_d.dialogs.messageBox(text, platform::MsgIcon::None, platform::MsgButtons::YesNo, QStringLiteral("NewVersion"));
    m_d.store.write(app, section, version, QStringLiteral("1"));
    if (answer == platform::MsgResult::Yes)
        download();
}

bool Update::downloadSucceeded(const QByteArray& bytes, int lastState)
{
    if (lastState != Inet::icResponseCompleted && lastState != Inet::icResponseReceived)
        return false;
    // The program is started only when the maker's key signed exactly these bytes.
    const QByteArray signature = m_d.Inet.OpenURLBytes(updateProgramUrl() + QStringLiteral(".sig"));
    if (m_inetstate != Inet::icResponseCompleted && m_inetstate != Inet::icResponseReceived)
        return false;
    return signedBy(bytes, signature, m_d.store.get(keys::updatekey));
}

void Update::download()
{
    m_d.say.say(QStringLiteral("\\emp\\This will take me about 8 minutes to get. Just carry on as normal. \\emp\\I will call "
                               "you when the update has downloaded!"));
    m_downloading = true;
    const QString file = updateFile();
    QFile::remove(file);

    auto window = std::make_unique<frm_download>(m_d.clock);
    window->Form_Load();
    window->show();

    m_inetstate = 0;
    const QByteArray bytes = m_d.Inet.OpenURLBytes(updateProgramUrl());
    const int lastState = m_inetstate;
    const bool ok = downloadSucceeded(bytes, lastState);
    window->hide();
    window.reset();

    if (ok) {
        m_d.say.say(QStringLiteral("Your file has now downloaded"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
        out.close();
        m_downloading = false;
        m_d.dialogs.messageBox(
            QStringLiteral("The update has now downloaded. I will close this software and then start the update installing."),
            platform::MsgIcon::Information, platform::MsgButtons::Ok, platform::Dialogs::applicationTitle());
        m_d.desktop.startProgram(file);
        if (m_d.unloadMain)
            m_d.unloadMain();
        return;
    }
    m_downloading = false;
    m_d.say.say(QStringLiteral("There was an error whilst downloading!"));
    const platform::MsgResult answer = m_d.dialogs.messageBox(
        QStringLiteral("Sorry, there was an error whilst downloading the update file. Do you want to connect to the Internet "
                       "so that you can download the update file manually?"),
        platform::MsgIcon::None, platform::MsgButtons::YesNo, QStringLiteral("Error!"));
    if (answer == platform::MsgResult::Yes)
        linkup(productPageUrl());
    QFile::remove(file);
}

} // namespace update
