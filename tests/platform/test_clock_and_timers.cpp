/*
 * Checks timers and one-off tasks against a clock whose time moves when a test advances it or
 * waits on it, so hours of waiting would cost nothing and tick times can be compared exactly.
 * Timers register with the clock they are given, and their handlers run inside advance() or
 * waitMs(). A handler may itself wait, schedule more work or destroy its timer, and the clock has
 * to cope with that.
 */
#include "platform/Timer.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Timer;
using platform::VirtualClock;

namespace {
struct Event {
    std::string what;
    qint64 at;
    bool operator==(const Event&) const = default;
};
} // namespace

TEST(VirtualTime, RunsSeveralTimersAndTasksInTimeOrder)
{
    VirtualClock clock;
    std::vector<Event> seen;
    Timer fast(clock, [&] { seen.push_back({"fast", clock.elapsedMs()}); });
    Timer slow(clock, [&] { seen.push_back({"slow", clock.elapsedMs()}); });
    fast.setInterval(300);
    slow.setInterval(500);
    fast.setEnabled(true);
    slow.setEnabled(true);
    clock.schedule(700, [&] { seen.push_back({"once", clock.elapsedMs()}); });

    platform::waitMs(clock, 1000);

    // Work due exactly at the end of the wait still runs, hence slow at 1000; fast would be next
    // at 1200.
    const std::vector<Event> expected{{"fast", 300}, {"slow", 500}, {"fast", 600}, {"once", 700},
                                      {"fast", 900}, {"slow", 1000}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(clock.elapsedMs(), 1000);
}

TEST(VirtualTime, DisabledTimerStopsAndSettingIntervalRestartsTheCount)
{
    VirtualClock clock;
    int ticks = 0;
    Timer t(clock, [&] { ++ticks; });
    t.setInterval(1000);
    t.setEnabled(true);
    clock.advance(900);
    t.setInterval(1000); // counts again from here
    // The restart at 900 moves the tick to 1900, so 1800 is still too early.
    clock.advance(900);
    EXPECT_EQ(ticks, 0);
    clock.advance(100);
    EXPECT_EQ(ticks, 1);
    t.setEnabled(false);
    clock.advance(5000);
    EXPECT_EQ(ticks, 1);
}

TEST(VirtualTime, TicksArriveInsideAWaitOfTheTimersOwnHandler)
{
    VirtualClock clock;
    std::vector<qint64> ticks;
    bool waiting = false;
    Timer t(clock);
    t.setOnTick([&] {
        ticks.push_back(clock.elapsedMs());
        // Keeps the nested ticks from starting waits of their own.
        if (!waiting) {
            waiting = true;
            platform::waitMs(clock, 2500); // like standby's one-second wait inside a callTimer tick
        }
    });
    t.setInterval(1000);
    t.setEnabled(true);
    clock.advance(1000);
    // The wait runs from 1000 to 3500 and takes in the ticks at 2000 and 3000. The outer advance()
    // must not set the clock back to its own target of 1000.
    EXPECT_EQ(ticks, (std::vector<qint64>{1000, 2000, 3000}));
    EXPECT_EQ(clock.elapsedMs(), 3500);
}

TEST(VirtualTime, TimerDestroyedByItsOwnHandlerDoesNotTickAgain)
{
    VirtualClock clock;
    int ticks = 0;
    auto t = std::make_unique<Timer>(clock);
    t->setOnTick([&] {
        ++ticks;
        // Whatever called this handler may not use the timer's members once it returns.
        t.reset();
    });
    t->setInterval(100);
    t->setEnabled(true);
    clock.advance(1000);
    EXPECT_EQ(ticks, 1);
}

TEST(VirtualTime, YieldRunsOnlyWhatIsAlreadyDue)
{
    VirtualClock clock;
    int now = 0, later = 0;
    clock.schedule(0, [&] {
        ++now;
        // Due at once, but added during the yield, so it has to wait for a later pass.
        clock.schedule(0, [&] { ++later; });
    });
    clock.schedule(10, [&] { ++later; });
    clock.yieldEvents();
    EXPECT_EQ(now, 1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(clock.elapsedMs(), 0);
}

TEST(VirtualTime, AWaitWithNothingScheduledIsReportedInsteadOfHanging)
{
    VirtualClock clock;
    std::string reason;
    clock.setStallHandler([&](const char* why) { reason = why; });
    clock.waitPass();
    EXPECT_NE(reason.find("nothing scheduled"), std::string::npos);
}
