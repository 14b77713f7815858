#pragma once

#include "platform/sip/SipLine.h"

#include <QList>
#include <QString>

namespace platform::sip {

// The SIP lines the user has set up, from a file of their own in the user's config folder
// (orvanto/sip.ini, see README). The direct-call line always comes first, then each account in the
// order of its section name. A password found in the file is replaced by its digest at once, and the
// file is kept readable by its owner only: the password is never kept, logged or shown.
class SipSettingsFile {
public:
    static constexpr int kDefaultDirectPort = 5060;

    explicit SipSettingsFile(QString path = defaultPath());
    static QString defaultPath();

    QList<SipLineSettings> lines();
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// MD5 of "user:realm:password" in lower-case hex, what a SIP digest answer is made from.
QString digestHa1(const QString& user, const QString& realm, const QString& password);

} // namespace platform::sip
