#pragma once

#include "platform/Clock.h"
#include "platform/inet/HttpTransport.h"

#include <QStringList>

#include <map>

namespace platform::inet {

// A web host for tests on the virtual clock: each address answers after its delay; an address it
// does not serve fails; a host that never answers lets the control's time-out run.
class FakeHttp final : public HttpTransport {
public:
    explicit FakeHttp(Clock& clock) : m_clock(clock) {}

    void serve(const QString& url, const QByteArray& body, qint64 afterMs = 200) { m_routes[url] = {body, afterMs, true, false}; }
    void fail(const QString& url, qint64 afterMs = 200) { m_routes[url] = {{}, afterMs, false, false}; }
    void hang(const QString& url) { m_routes[url] = {{}, 0, false, true}; }
    // The body comes in pieces, one every stepMs, so a long download keeps the time-out at bay.
    void trickle(const QString& url, const QByteArray& body, int pieces, qint64 stepMs)
    {
        m_routes[url] = {body, stepMs, true, false, pieces};
    }

    const QStringList& requested() const { return m_requested; }

    void get(const QString& url, Handlers handlers) override
    {
        m_requested << url;
        const quint64 generation = ++m_generation;
        const auto found = m_routes.find(url);
        const Route route = found != m_routes.end() ? found->second : Route{{}, 200, false, false};
        if (route.hangs)
            return;
        for (int i = 1; i < route.pieces; ++i)
            m_clock.schedule(route.afterMs * i, [this, generation, handlers] {
                if (generation == m_generation && handlers.progress)
                    handlers.progress();
            });
        m_clock.schedule(route.afterMs * route.pieces, [this, generation, handlers, route] {
            if (generation == m_generation && handlers.finished) {
                ++m_generation;
                handlers.finished(route.ok, route.ok ? route.body : QByteArray());
            }
        });
    }
    void abort() override { ++m_generation; }

private:
    struct Route {
        QByteArray body;
        qint64 afterMs = 200;
        bool ok = true;
        bool hangs = false;
        int pieces = 1;
    };
    Clock& m_clock;
    std::map<QString, Route> m_routes;
    QStringList m_requested;
    quint64 m_generation = 0;
};

} // namespace platform::inet
