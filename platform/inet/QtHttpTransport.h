#pragma once

#include "platform/inet/HttpTransport.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace platform::inet {

// Plain HTTP through QNetworkAccessManager.
class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport();
    ~QtHttpTransport() override;
    void get(const QString& url, Handlers handlers) override;
    void abort() override;

private:
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
};

} // namespace platform::inet
