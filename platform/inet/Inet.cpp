/*
 * Makes a callback-driven transfer look like a blocking call: fetch starts it, then lets the clock
 * run events until it ends. A stall timer, restarted as the answer moves on, and a fixed deadline
 * both lead to giveUp. Callbacks hold a weak reference to m_alive, which tells them whether this
 * object still exists.
 */
#include "platform/inet/Inet.h"

namespace platform::inet {

Inet::Inet(Clock& clock, HttpTransport& transport) : m_clock(clock), m_transport(transport) {}

Inet::~Inet()
{
    *m_alive = false;
    if (m_timeout)
        m_clock.cancel(m_timeout);
    if (m_deadline)
        m_clock.cancel(m_deadline);
    if (m_executing)
        m_transport.abort();
}

QString Inet::OpenURL(const QString& url, Limits limits) { return QString::fromLatin1(fetch(url, limits)); }

QByteArray Inet::OpenURLBytes(const QString& url, Limits limits) { return fetch(url, limits); }

void Inet::state(int s)
{
    if (StateChanged)
        StateChanged(s);
}

void Inet::armTimeout()
{
    if (m_timeout)
        m_clock.cancel(m_timeout);
    std::weak_ptr<bool> alive = m_alive;
    m_timeout = m_clock.schedule(kTimeoutMs, [this, alive] {
        if (!alive.lock() || !*alive.lock())
            return;
        // This task has already fired, so its id is cleared before giveUp would cancel it.
        m_timeout = 0;
        giveUp();
    });
}

void Inet::giveUp()
{
    if (!m_executing)
        return;
    if (m_timeout)
        m_clock.cancel(m_timeout);
    if (m_deadline)
        m_clock.cancel(m_deadline);
    m_timeout = m_deadline = 0;
    // No finished handler comes after an abort, so giveUp itself must end the wait and report the
    // error.
    m_transport.abort();
    m_executing = false;
    state(icError);
}

QByteArray Inet::fetch(const QString& url, Limits limits)
{
    if (m_executing)
        return {}; // still executing the last request
    // Set before the first StateChanged, so an OpenURL made from that handler or during the wait
    // returns empty at once.
    m_executing = true;
    // The outcome lives apart from this object: a handler may run after a nested wait destroyed us.
    struct Outcome {
        bool done = false;
        QByteArray body;
    };
    auto outcome = std::make_shared<Outcome>();
    std::weak_ptr<bool> alive = m_alive;
    HttpTransport::Handlers handlers;
    handlers.connected = [this, alive] {
        if (alive.lock()) {
            armTimeout();
            state(icRequestSent);
        }
    };
    handlers.progress = [this, alive] {
        if (alive.lock()) {
            armTimeout();
            state(icReceivingResponse);
        }
    };
    handlers.finished = [this, alive, outcome](bool ok, const QByteArray& body) {
        outcome->done = true;
        if (!alive.lock())
            return;
        if (m_timeout)
            m_clock.cancel(m_timeout);
        if (m_deadline)
            m_clock.cancel(m_deadline);
        m_timeout = m_deadline = 0;
        m_executing = false;
        if (ok) {
            outcome->body = body;
            state(icResponseReceived);
            state(icResponseCompleted);
        } else {
            state(icError);
        }
    };
    state(icConnecting);
    armTimeout();
    // Progress does not restart this one: with a piece every 50 s the 60 s stall timer never
    // fires, and only the deadline ends the request.
    m_deadline = m_clock.schedule(limits.deadlineMs, [this, alive] {
        if (!alive.lock() || !*alive.lock())
            return;
        m_deadline = 0;
        giveUp();
    });
    m_transport.get(url, limits.maxBytes, std::move(handlers));
    // The alive test comes first, since m_executing must not be read once the object is destroyed.
    while (alive.lock() && m_executing && !outcome->done)
        m_clock.waitPass();
    return outcome->body;
}

} // namespace platform::inet
