#include "platform/Clock.h"

namespace platform {

void waitMs(Clock& clock, qint64 ms)
{
    if (ms <= 0)
        return;
    const qint64 deadline = clock.elapsedMs() + ms;
    // The wake-up guarantees the wait pass returns by the deadline even when nothing else happens.
    const TaskId wake = clock.schedule(ms, [] {});
    while (clock.elapsedMs() < deadline)
        clock.waitPass();
    clock.cancel(wake);
    // What fell due at the deadline itself runs before the wait returns.
    clock.yieldEvents();
}

} // namespace platform
