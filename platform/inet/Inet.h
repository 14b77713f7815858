#pragma once

#include "platform/Clock.h"
#include "platform/inet/HttpTransport.h"

#include <functional>
#include <memory>

namespace platform::inet {

// The internet transfer control: fetches a URL as text or bytes while events run, tells whether it
// is still executing, and reports its states. An answer that stalls for 60 s ends the request, and
// so does one that outgrows its limits (too long, or still coming at the deadline).
class Inet {
public:
    enum State {
        icNone = 0,
        icConnecting = 3,
        icRequestSent = 6,
        icReceivingResponse = 7,
        icResponseReceived = 8,
        icError = 11,
        icResponseCompleted = 12,
    };
    enum DataType { icString = 0, icByteArray = 1 };
    static constexpr qint64 kTimeoutMs = 60000;
    struct Limits {
        qint64 maxBytes;
        qint64 deadlineMs; // from the start of the request, however steadily the answer comes
    };

    Inet(Clock& clock, HttpTransport& transport);
    ~Inet();

    // Returns when the transfer has ended; empty on failure, time-out, or while a request runs.
    QString OpenURL(const QString& url, Limits limits);
    QByteArray OpenURLBytes(const QString& url, Limits limits);
    bool StillExecuting() const { return m_executing; }

    std::function<void(int state)> StateChanged;

private:
    QByteArray fetch(const QString& url, Limits limits);
    void state(int s);
    void armTimeout();
    void giveUp();

    Clock& m_clock;
    HttpTransport& m_transport;
    bool m_executing = false;
    TaskId m_timeout = 0;
    TaskId m_deadline = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::inet
