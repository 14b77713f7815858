/*
 * Offers elapsed time, wall-clock time and cancellable delayed tasks on top of Qt's event loop.
 */
#pragma once

#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace platform {

// The program's clock: Qt's event loop and timers.
class RealClock final : public QObject, public Clock {
public:
    RealClock();
    ~RealClock() override;

    qint64 elapsedMs() const override;
    QDateTime now() const override;
    TaskId schedule(qint64 delayMs, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void yieldEvents() override;
    void waitPass() override;

private:
    QElapsedTimer m_elapsed;
    TaskId m_nextId = 1;
    // Holds tasks that have neither started nor been cancelled; cancelling an id not in here has
    // no effect.
    std::unordered_map<TaskId, QTimer*> m_pending;
};

} // namespace platform
