/*
 * Runs scheduled tasks in virtual time, a millisecond counter that moves only when a task runs or
 * advance is called. Two maps share the state: one ordered by due time and id, which gives the run
 * order, and one from id to due time, through which cancel finds the ordered entry. Yielding,
 * waiting and advancing let Qt handle its events first and then draw on runNextDue, differing in
 * how far ahead they may reach.
 */
#include "platform/VirtualClock.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace platform {

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

TaskId VirtualClock::schedule(qint64 delayMs, std::function<void()> task)
{
    const TaskId id = m_nextId++;
    const qint64 due = m_nowMs + std::max<qint64>(0, delayMs);
    m_tasks.emplace(Key{due, id}, std::move(task));
    m_dueById.emplace(id, due);
    return id;
}

void VirtualClock::cancel(TaskId id)
{
    auto it = m_dueById.find(id);
    if (it == m_dueById.end())
        return;
    m_tasks.erase(Key{it->second, id});
    m_dueById.erase(it);
}

bool VirtualClock::runNextDue(qint64 upTo, TaskId before)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->first.first > upTo)
            return false;
        // Skips tasks scheduled since the yield began; a task that re-arms itself with delay 0
        // would otherwise keep yieldEvents looping for ever.
        if (it->first.second >= before)
            continue;
        // Both map entries go before the task runs, because the task may itself schedule, cancel
        // or wait on this clock.
        auto task = std::move(it->second);
        m_dueById.erase(it->first.second);
        m_nowMs = std::max(m_nowMs, it->first.first);
        m_tasks.erase(it);
        if (task)
            task();
        return true;
    }
    return false;
}

void VirtualClock::yieldEvents()
{
    QCoreApplication::processEvents();
    // Only what was already due when the yield began, as one pass of a real message loop.
    const TaskId before = m_nextId;
    const qint64 now = m_nowMs;
    while (runNextDue(now, before)) {
    }
}

void VirtualClock::waitPass()
{
    QCoreApplication::processEvents();
    if (m_tasks.empty() || m_tasks.begin()->first.first > m_limitMs) {
        const char* why = m_tasks.empty() ? "virtual clock: a wait with nothing scheduled would never end"
                                          : "virtual clock: the test ran past its virtual time limit";
        if (m_onStall) {
            m_onStall(why);
            return;
        }
        std::fprintf(stderr, "%s\n", why);
        std::abort();
    }
    runNextDue(std::numeric_limits<qint64>::max(), std::numeric_limits<TaskId>::max());
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_nowMs + std::max<qint64>(0, ms);
    QCoreApplication::processEvents();
    while (runNextDue(target, std::numeric_limits<TaskId>::max())) {
    }
    m_nowMs = std::max(m_nowMs, target); // a task may itself have waited past the target
}

// now() adds m_nowMs to m_start, so it is taken off here: with 5000 ms elapsed, the start lies 5 s
// before wallClock, and due times stay as they are.
void VirtualClock::setNow(const QDateTime& wallClock) { m_start = wallClock.addMSecs(-m_nowMs); }

} // namespace platform
