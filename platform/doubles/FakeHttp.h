#pragma once

#include "platform/Clock.h"
#include "platform/inet/HttpTransport.h"

#include <QStringList>

#include <map>
#include <memory>

namespace platform::inet {

// A web host for tests on the virtual clock: each address answers after its delay; an address it
// does not serve fails; a host that never answers lets the control's time-out run. Answers longer
// than the request's limit fail as soon as the limit is passed, as the real transport does.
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
    // An answer that never ends: pieceBytes every stepMs.
    void endless(const QString& url, qint64 pieceBytes, qint64 stepMs) { m_routes[url] = {{}, stepMs, true, false, 0, pieceBytes}; }

    const QStringList& requested() const { return m_requested; }
    // The most bytes one request has delivered so far.
    qint64 mostDelivered() const { return m_mostDelivered; }

    void get(const QString& url, qint64 maxBytes, Handlers handlers) override
    {
        m_requested << url;
        const quint64 generation = ++m_generation;
        const auto found = m_routes.find(url);
        const Route route = found != m_routes.end() ? found->second : Route{{}, 200, false, false};
        if (route.hangs)
            return;
        auto transfer = std::make_shared<Transfer>(Transfer{route, maxBytes, std::move(handlers)});
        next(generation, transfer);
    }
    void abort() override { ++m_generation; }

private:
    struct Route {
        QByteArray body;
        qint64 afterMs = 200;
        bool ok = true;
        bool hangs = false;
        int pieces = 1; // 0: endless
        qint64 endlessPiece = 0;
    };
    struct Transfer {
        Route route;
        qint64 maxBytes;
        Handlers handlers;
        int piece = 0;
        qint64 delivered = 0;
    };

    void next(quint64 generation, std::shared_ptr<Transfer> t)
    {
        m_clock.schedule(t->route.afterMs, [this, generation, t] {
            if (generation != m_generation)
                return;
            const Route& r = t->route;
            ++t->piece;
            const bool endless = r.pieces == 0;
            const bool last = !endless && t->piece >= r.pieces;
            if (r.ok)
                t->delivered = endless ? t->delivered + r.endlessPiece : r.body.size() * t->piece / r.pieces;
            m_mostDelivered = std::max(m_mostDelivered, t->delivered);
            if (t->delivered > t->maxBytes) {
                finish(t, false);
                return;
            }
            if (last) {
                finish(t, r.ok);
                return;
            }
            if (t->handlers.progress)
                t->handlers.progress();
            if (generation == m_generation)
                next(generation, t);
        });
    }
    void finish(const std::shared_ptr<Transfer>& t, bool ok)
    {
        ++m_generation;
        if (t->handlers.finished)
            t->handlers.finished(ok, ok ? t->route.body : QByteArray());
    }

    Clock& m_clock;
    std::map<QString, Route> m_routes;
    QStringList m_requested;
    quint64 m_generation = 0;
    qint64 m_mostDelivered = 0;
};

} // namespace platform::inet
