#pragma once

#include "platform/Timer.h"

#include <functional>

namespace platform::sip {

// SIP has no rings: while a call is offered the line raises Ring 1, 2, 3, ... at a steady cadence.
class RingCadence {
public:
    static constexpr int kDefaultPeriodMs = 3000;

    RingCadence(Clock& clock, std::function<void(int ringCount)> onRing, int periodMs = kDefaultPeriodMs);

    // The first ring comes at once, the next ones every period.
    void start();
    void stop();
    bool running() const { return m_timer.enabled(); }
    int count() const { return m_count; }

private:
    void ring();

    Timer m_timer;
    std::function<void(int)> m_onRing;
    int m_count = 0;
};

} // namespace platform::sip
