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
        // ok: the host answered with a success status; body: the whole answer
        std::function<void(bool ok, const QByteArray& body)> finished;
    };
    virtual ~HttpTransport() = default;
    virtual void get(const QString& url, Handlers handlers) = 0;
    // Stops the request in progress; no handler runs for it afterwards.
    virtual void abort() = 0;
};

} // namespace platform::inet
