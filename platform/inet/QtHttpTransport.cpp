#include "platform/inet/QtHttpTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::inet {

namespace {
constexpr qint64 kReadBufferBytes = 1024 * 1024;
}

QtHttpTransport::QtHttpTransport() = default;

QtHttpTransport::~QtHttpTransport() { abort(); }

void QtHttpTransport::get(const QString& url, qint64 maxBytes, Handlers handlers)
{
    abort();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_manager.get(request);
    m_reply = reply;
    // Read as it comes, and bound the reply's own buffer too: Qt's network thread otherwise reads
    // an endless answer far ahead of us, tens of megabytes before the limit is first checked.
    reply->setReadBufferSize(kReadBufferBytes);
    struct Transfer {
        Handlers handlers;
        QByteArray body;
        bool ended = false;
    };
    auto transfer = std::make_shared<Transfer>();
    transfer->handlers = std::move(handlers);
    auto end = [this, reply, transfer](bool ok) {
        if (transfer->ended)
            return;
        transfer->ended = true;
        if (m_reply == reply)
            m_reply = nullptr;
        reply->disconnect();
        if (!ok) {
            reply->abort();
            dropConnections();
            transfer->body.clear();
        }
        reply->deleteLater();
        const QByteArray body = std::move(transfer->body);
        if (transfer->handlers.finished)
            transfer->handlers.finished(ok, body);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, maxBytes, end] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            end(false);
            return;
        }
        if (length.isValid() && transfer->body.isEmpty())
            transfer->body.reserve(length.toLongLong()); // no doubling of a large program's buffer
        if (transfer->handlers.connected)
            transfer->handlers.connected();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, transfer, maxBytes, end] {
        const QByteArray piece = reply->readAll();
        transfer->body += piece;
        if (transfer->body.size() > maxBytes) {
            end(false);
            return;
        }
        if (!piece.isEmpty() && transfer->handlers.progress)
            transfer->handlers.progress();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, maxBytes, end] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) {
            transfer->body += reply->readAll();
            ok = transfer->body.size() <= maxBytes;
        }
        end(ok);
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
    dropConnections();
}

void QtHttpTransport::dropConnections()
{
    // An aborted answer leaves its connection to be drained for reuse, which for an answer without
    // end never finishes: close it instead.
    m_manager.clearConnectionCache();
}

} // namespace platform::inet
