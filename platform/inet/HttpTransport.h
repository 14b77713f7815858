#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform::inet {

// One HTTP GET at a time. Callbacks arrive on the UI thread from the event loop.
class HttpTransport {
public:
    struct Handlers {
        std::function<void()> connected; // the request has gone out
        std::function<void()> progress; // some of the answer has arrived
        // ok: the host answered with a success status within the size limit; body: the whole answer
        std::function<void(bool ok, const QByteArray& body)> finished;
    };
    virtual ~HttpTransport() = default;
    // An answer (announced or received) longer than maxBytes ends the request as failed, so no
    // host can make the program hold more than that.
    virtual void get(const QString& url, qint64 maxBytes, Handlers handlers) = 0;
    // Stops the request in progress; no handler runs for it afterwards.
    virtual void abort() = 0;
};

} // namespace platform::inet
