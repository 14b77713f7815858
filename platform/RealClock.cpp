/*
 * Runs delayed tasks on single-shot Qt timers, which fire only while events are processed, be it
 * by the main loop, yieldEvents or waitPass.
 */
#include "platform/RealClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace platform {

RealClock::RealClock() { m_elapsed.start(); }

RealClock::~RealClock()
{
    for (auto& [id, timer] : m_pending)
        delete timer;
}

qint64 RealClock::elapsedMs() const { return m_elapsed.elapsed(); }

QDateTime RealClock::now() const { return QDateTime::currentDateTime(); }

TaskId RealClock::schedule(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)]() mutable {
        // Removed before the task runs, so a task that cancels its own id does nothing.
        m_pending.erase(id);
        // The timer is still emitting its signal here, so it cannot be deleted at once.
        timer->deleteLater();
        auto run = std::move(task);
        if (run)
            run();
    });
    m_pending.emplace(id, timer);
    // A negative delay counts as 0, and one above 2147483647 ms is cut to that limit.
    timer->start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void RealClock::cancel(TaskId id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_pending.erase(it);
}

void RealClock::yieldEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Sleeps until an event arrives if none is waiting.
void RealClock::waitPass() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

} // namespace platform
