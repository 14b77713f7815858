#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace platform {

// A timer control: ticks every Interval ms while Enabled. Setting either restarts the count.
// A tick may arrive inside a wait of an earlier tick's handler, as on the original platform.
class Timer {
public:
    explicit Timer(Clock& clock, std::function<void()> onTick = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    void setOnTick(std::function<void()> onTick) { m_onTick = std::move(onTick); }

private:
    void restart();
    void arm();

    Clock& m_clock;
    std::function<void()> m_onTick;
    int m_interval = 0;
    bool m_enabled = false;
    TaskId m_task = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
