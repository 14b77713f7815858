#pragma once

#include "platform/Clock.h"

#include <functional>
#include <map>
#include <utility>

namespace platform {

// Virtual time for tests: a wait pass jumps to the next scheduled task and runs it, so a
// three-minute call runs in milliseconds and gives the same result every time.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));

    qint64 elapsedMs() const override { return m_nowMs; }
    QDateTime now() const override { return m_start.addMSecs(m_nowMs); }
    TaskId schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void yieldEvents() override;
    void waitPass() override;

    // Moves virtual time forward by ms, running every task that falls due on the way.
    void advance(qint64 ms);
    // Sets the wall clock (time of day) without moving monotonic time.
    void setNow(const QDateTime& wallClock);

    // A wait pass with nothing scheduled, or beyond this much virtual time, would hang a test:
    // the handler is called (default: abort with a message, so the test fails instead of hanging).
    void setLimitMs(qint64 limit) { m_limitMs = limit; }
    void setStallHandler(std::function<void(const char*)> handler) { m_onStall = std::move(handler); }

private:
    using Key = std::pair<qint64, TaskId>; // due time, then order of scheduling
    bool runNextDue(qint64 upTo, TaskId before);

    QDateTime m_start;
    qint64 m_nowMs = 0;
    TaskId m_nextId = 1;
    qint64 m_limitMs = 24LL * 3600 * 1000;
    std::map<Key, std::function<void()>> m_tasks;
    std::map<TaskId, qint64> m_dueById;
    std::function<void(const char*)> m_onStall;
};

} // namespace platform
