/*
 * Turns the INI file of SIP settings into the list of lines the program can open. lines() yields
 * the direct-call line even when the file is missing, then builds one line from each account
 * section that has an address. The address helpers fill in a user and realm the section leaves
 * out; both must be settled before digestHa1() runs, since they go into the digest. Reading can
 * also write: a plain password is swapped for its digest in the same pass.
 */
#include "platform/sip/SipSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace platform::sip {

namespace {

// "sip:user@host:port;params" -> host
QString hostOf(const QString& sipAddress)
{
    QString rest = sipAddress.trimmed();
    const int lt = rest.indexOf(QLatin1Char('<'));
    if (lt >= 0)
        rest = rest.mid(lt + 1).section(QLatin1Char('>'), 0, 0);
    rest = rest.section(QLatin1Char(':'), 1); // after the scheme
    rest = rest.section(QLatin1Char('@'), -1);
    return rest.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
}

QString userOf(const QString& sipAddress)
{
    QString rest = sipAddress.trimmed();
    const int lt = rest.indexOf(QLatin1Char('<'));
    if (lt >= 0)
        rest = rest.mid(lt + 1);
    rest = rest.section(QLatin1Char(':'), 1);
    return rest.contains(QLatin1Char('@')) ? rest.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(':'), 0, 0)
                                           : QString();
}

// "sip:user:secret@host" carries a password in the address itself: take it out, so the address can be
// shown and logged. Returns the password found, if any.
QString takePasswordFromAddress(QString& address)
{
    const int scheme = address.indexOf(QLatin1Char(':'));
    const int at = address.indexOf(QLatin1Char('@'));
    if (scheme < 0 || at < 0)
        return {};
    const int colon = address.indexOf(QLatin1Char(':'), scheme + 1);
    if (colon < 0 || colon > at)
        return {};
    const QString password = address.mid(colon + 1, at - colon - 1);
    address.remove(colon, at - colon);
    return password;
}

// Only the tests of an isolated loopback network turn this off (the stack would see no network there).
bool watchNetwork() { return qEnvironmentVariable("ORVANTO_SIP_WATCH_NETWORK") != QLatin1String("0"); }

// Section names in the order a person counts them: runs of digits compare by their value.
bool accountOrder(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            // With leading zeros skipped, the longer run is the larger number: 2 comes before 10
            // because one digit is fewer than two. Nothing is converted, so a long run cannot
            // overflow.
            while (i < a.size() && a[i] == QLatin1Char('0'))
                ++i;
            while (j < b.size() && b[j] == QLatin1Char('0'))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j;
            if (const int c = QStringView(a).sliced(i, ei - i).compare(QStringView(b).sliced(j, ej - j)); c != 0)
                return c < 0;
            if (ei - si != ej - sj)
                return ei - si < ej - sj; // account02 after account2
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toLower(), cb = b[j].toLower();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names that differ only in case still need a fixed order, or the sort could return them
    // either way round.
    return a < b;
}

} // namespace

QString digestHa1(const QString& user, const QString& realm, const QString& password)
{
    const QByteArray text = (user + QLatin1Char(':') + realm + QLatin1Char(':') + password).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

SipSettingsFile::SipSettingsFile(QString path) : m_path(std::move(path)) {}

QString SipSettingsFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/orvanto/sip.ini");
}

QList<SipLineSettings> SipSettingsFile::lines()
{
    QList<SipLineSettings> out;
    const bool exists = QFile::exists(m_path);
    // Done before the first read, as the file may still hold a plain password at this point.
    if (exists)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    QSettings ini(m_path, QSettings::IniFormat);

    SipLineSettings direct;
    // Text that is no number reads as 0 and so falls back to the default, like a port above 65535.
    direct.port = ini.value(QStringLiteral("direct/port"), kDefaultDirectPort).toInt();
    if (direct.port <= 0 || direct.port > 65535)
        direct.port = kDefaultDirectPort;
    direct.handOverTo = ini.value(QStringLiteral("direct/handover")).toString().trimmed();
    direct.name = QStringLiteral("SIP line, direct calls on port %1").arg(direct.port);
    direct.watchNetwork = watchNetwork();
    out << direct;

    bool rewritten = false;
    QStringList groups = ini.childGroups();
    // account2 before account10: the device index stored in the settings must name the same account.
    std::sort(groups.begin(), groups.end(), accountOrder);
    for (const QString& group : groups) {
        if (!group.startsWith(QLatin1String("account"), Qt::CaseInsensitive))
            continue;
        ini.beginGroup(group);
        SipAccount a;
        a.address = ini.value(QStringLiteral("address")).toString().trimmed();
        a.registrar = ini.value(QStringLiteral("registrar")).toString().trimmed();
        a.user = ini.value(QStringLiteral("user")).toString().trimmed();
        a.realm = ini.value(QStringLiteral("realm")).toString().trimmed();
        a.ha1 = ini.value(QStringLiteral("ha1")).toString().trimmed();
        const QString handOver = ini.value(QStringLiteral("handover")).toString().trimmed();
        QString name = ini.value(QStringLiteral("name")).toString().trimmed();
        if (a.address.isEmpty()) {
            // The group must be closed on this way out too, or the next beginGroup() would look
            // inside this section.
            ini.endGroup();
            continue;
        }
        // Not trimmed, unlike the other values: spaces at either end count as part of the
        // password.
        QString password = ini.value(QStringLiteral("password")).toString();
        const QString inAddress = takePasswordFromAddress(a.address);
        if (!inAddress.isEmpty()) {
            // A password key wins over the one in the address, even when it is empty.
            if (!ini.contains(QStringLiteral("password")))
                password = inAddress;
            ini.setValue(QStringLiteral("address"), a.address);
            rewritten = true;
        }
        if (a.user.isEmpty())
            a.user = userOf(a.address);
        if (a.realm.isEmpty())
            a.realm = hostOf(a.registrar.isEmpty() ? a.address : a.registrar);
        if (ini.contains(QStringLiteral("password")) || !inAddress.isEmpty()) {
            a.ha1 = digestHa1(a.user, a.realm, password);
            ini.remove(QStringLiteral("password"));
            ini.setValue(QStringLiteral("ha1"), a.ha1);
            // Saved beside the digest, which holds for this realm alone: one worked out again from
            // a changed registrar would not match it.
            ini.setValue(QStringLiteral("realm"), a.realm);
            rewritten = true;
        }
        ini.endGroup();
        SipLineSettings line;
        line.account = a;
        line.handOverTo = handOver;
        line.watchNetwork = watchNetwork();
        line.name = QStringLiteral("SIP account %1").arg(name.isEmpty() ? a.address : name);
        out << line;
    }
    if (rewritten) {
        // sync() writes at once and may put a new file in place of the old, so the permissions are
        // set again.
        ini.sync();
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return out;
}

} // namespace platform::sip
