#include "platform/sip/RingCadence.h"

namespace platform::sip {

RingCadence::RingCadence(Clock& clock, std::function<void(int)> onRing, int periodMs)
    : m_timer(clock), m_onRing(std::move(onRing))
{
    m_timer.setInterval(periodMs);
    m_timer.setOnTick([this] { ring(); });
}

void RingCadence::start()
{
    m_count = 0;
    m_timer.setEnabled(true);
    ring();
}

void RingCadence::stop() { m_timer.setEnabled(false); }

void RingCadence::ring()
{
    // The handler may answer, and so stop the cadence, inside its own ring.
    if (!m_timer.enabled())
        return;
    ++m_count;
    if (m_onRing)
        m_onRing(m_count);
}

} // namespace platform::sip
