#pragma once

#include "platform/inet/HttpTransport.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace platform::inet {

// HTTP and HTTPS through QNetworkAccessManager; redirects never lead from https to http.
class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport();
    ~QtHttpTransport() override;
    void get(const QString& url, qint64 maxBytes, Handlers handlers) override;
    void abort() override;

private:
    void dropConnections();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
};

} // namespace platform::inet
