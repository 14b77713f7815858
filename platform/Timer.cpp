#include "platform/Timer.h"

namespace platform {

Timer::Timer(Clock& clock, std::function<void()> onTick) : m_clock(clock), m_onTick(std::move(onTick)) {}

Timer::~Timer()
{
    *m_alive = false;
    if (m_task)
        m_clock.cancel(m_task);
}

void Timer::setInterval(int ms)
{
    m_interval = std::max(0, ms);
    restart();
}

void Timer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void Timer::restart()
{
    if (m_task) {
        m_clock.cancel(m_task);
        m_task = 0;
    }
    if (m_enabled && m_interval > 0)
        arm();
}

void Timer::arm()
{
    std::weak_ptr<bool> alive = m_alive;
    m_task = m_clock.schedule(m_interval, [this, alive] {
        if (alive.expired())
            return;
        m_task = 0;
        // Re-armed before the handler runs, so the next tick comes on time even if the handler waits.
        if (m_enabled && m_interval > 0)
            arm();
        // A copy: the handler may destroy this timer (a window unloaded by its own timer).
        if (auto tick = m_onTick)
            tick();
    });
}

} // namespace platform
