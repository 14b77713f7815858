#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

namespace platform {

using TaskId = quint64;

// The one event model of the program: everything runs on the UI thread, and a wait is
// `while (condition) clock.waitPass();`. The clock is real in the program and virtual in tests.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic milliseconds; unaffected by the wall clock (midnight, DST, clock changes).
    virtual qint64 elapsedMs() const = 0;
    // Local wall-clock time, for the log and the greeting by hour.
    virtual QDateTime now() const = 0;

    // Runs task once, delayMs from now, on the UI thread, from the event loop.
    virtual TaskId schedule(qint64 delayMs, std::function<void()> task) = 0;
    virtual void cancel(TaskId id) = 0;

    // Lets pending events run once; never blocks.
    virtual void yieldEvents() = 0;
    // Blocks (without spinning) until at least one event has been handled, then returns.
    virtual void waitPass() = 0;
};

// Waits ms milliseconds while events run.
void waitMs(Clock& clock, qint64 ms);

} // namespace platform
