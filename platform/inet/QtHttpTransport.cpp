#include "platform/inet/QtHttpTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::inet {

QtHttpTransport::QtHttpTransport() = default;

QtHttpTransport::~QtHttpTransport() { abort(); }

void QtHttpTransport::get(const QString& url, Handlers handlers)
{
    abort();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_manager.get(request);
    m_reply = reply;
    auto shared = std::make_shared<Handlers>(std::move(handlers));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [shared] {
        if (shared->connected)
            shared->connected();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [shared](qint64, qint64) {
        if (shared->progress)
            shared->progress();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, shared] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        if (m_reply == reply)
            m_reply = nullptr;
        reply->deleteLater();
        if (shared->finished)
            shared->finished(ok, body);
    });
}

void QtHttpTransport::abort()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

} // namespace platform::inet
