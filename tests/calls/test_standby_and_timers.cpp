/*
 * Checks how standby and the one-second tick work on the shared call state, the line and the
 * lamps, with virtual time in place of real waiting. A test brings the line or a call into some
 * state, moves the clock and reads the state and the time-stamped line actions. Standby waits
 * inside its own call, and ticks and scheduled work run during that wait. Several tests therefore
 * place an event at an exact moment to see what happens when the two overlap.
 */
#include "CallsFixture.h"

using platform::line::SimulatedLine;

TEST_F(CallsFixture, AnAnsweredCallWithNothingElseHappeningEndsByStandby180SecondsLater)
{
    openLine();
    armCallRoad();
    ringUntilAnswered();
    clock.advance(170'000);
    EXPECT_TRUE(controls.line.CallActive());
    clock.advance(15'000);
    // firstActionAt gives -1 when the action never happened, so this is tested before the
    // difference is taken. A second either way is allowed because the answer need not fall on a
    // tick.
    const qint64 hungUp = firstActionAt("hung up");
    ASSERT_GT(hungUp, 0);
    EXPECT_GE(hungUp - connectedAtMs, 179'000);
    EXPECT_LE(hungUp - connectedAtMs, 181'000);
    EXPECT_FALSE(state().incall);
    EXPECT_TRUE(state().callabandoned);
    EXPECT_TRUE(controls.line.DeviceActive()) << "standby re-arms the line";
}

TEST_F(CallsFixture, ACallThatOnlyRingsIsNeverEndedByTheWatchdog)
{
    openLine();
    armCallRoad();
    // Replaces the handler that would answer, so the call stays merely offered, yet sets the
    // watchdog to its full count on a ring.
    controls.line.onRing = [this](int, int) { state().callwatchdog = calls::CallState::kWatchdogSeconds; };
    line.offerCall();
    for (int i = 0; i < 200; ++i) { // ten minutes of rings
        line.ring();
        clock.advance(3000);
    }
    EXPECT_EQ(line.callState(), SimulatedLine::CallState::Offered);
    EXPECT_EQ(firstActionAt("hung up"), -1);
    // Three seconds have passed since the last ring, so a full 180 means the ticks do not lower
    // the watchdog while the call only rings.
    EXPECT_EQ(state().callwatchdog, 180);
}

TEST_F(CallsFixture, StandbyWithNoCallClosesWaitsOneSecondReopensAndRecountsMessages)
{
    openLine();
    lineActions.clear();
    const qint64 start = clock.elapsedMs();
    calls->standby();
    // Both actions are already logged when standby returns: its one-second wait moves the clock
    // inside the call.
    EXPECT_EQ(lineActions, (std::vector<std::pair<qint64, QString>>{{start, "line closed"}, {start + 1000, "line open"}}));
    EXPECT_EQ(checkMessages, 1);
    EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
    EXPECT_EQ(displayClosed, 1);
    EXPECT_EQ(pickupClosed, 1);
    EXPECT_FALSE(state().incall);
}

TEST_F(CallsFixture, StandbyResetsTheCallButKeepsEntryAndPlayFlags)
{
    openLine();
    auto& s = state();
    // The values go to the members by position, so a change in their order must be followed here.
    // The counts and the number start off their reset values, so one that standby leaves alone is
    // noticed.
    s = {2, "0123456", 7, 55, true, false, true, true, true, true, true, false, 3};
    calls->standby();
    EXPECT_EQ(s.callstage, 0);
    EXPECT_EQ(s.callernumber, "");
    EXPECT_EQ(s.countdown, 0);
    EXPECT_EQ(s.callwatchdog, 0);
    EXPECT_FALSE(s.incall);
    // The reset is not all zeros and false: callabandoned and anonymouscaller end up true, and
    // newcallcount keeps its 3.
    EXPECT_TRUE(s.callabandoned);
    EXPECT_TRUE(s.playdone);
    EXPECT_TRUE(s.entrydone);
    EXPECT_FALSE(s.wantmessage);
    EXPECT_FALSE(s.calllogged);
    EXPECT_FALSE(s.calleridseen);
    EXPECT_TRUE(s.anonymouscaller);
    EXPECT_EQ(s.newcallcount, 3);
}

namespace {
// A snapshot of one run's end, compared member by member through the defaulted ==. It is filled by
// position, so a new member needs its value at the same place in runCall.
struct Outcome {
    int callstage, countdown, callwatchdog;
    bool incall, callabandoned, calleridseen, anonymouscaller, lineOpen, callActive, playing, recording, lastPointer;
    QString callernumber;
    bool operator==(const Outcome&) const = default;
};
} // namespace

// The watchdog reaches 0 in the yield after the player was stopped: standby runs inside standby.
TEST_F(CallsFixture, StandbyEnteredAgainInsideItselfEndsInTheSameStateAsOnce)
{
    const QString prompt = tmp.file("prompt.wav");
    // Long enough to be still playing when standby comes. In PlayerDoneSetsPlaydone 800 samples
    // last over 50 ms, so 80,000 last over 5 seconds.
    platform::WavFile::write(prompt, {std::vector<int16_t>(80'000, 100)});
    auto runCall = [&](bool nested) {
        lineActions.clear();
        pointer.clear();
        openLine();
        armCallRoad();
        ringUntilAnswered();
        controls.play.setSourceFiles(prompt);
        controls.play.Load();
        controls.play.setDeviceActive(true);
        controls.record.setSourceFileName(tmp.file("rec.wav"));
        controls.record.setDeviceActive(true);
        // With 1, the next tick during the call brings the watchdog to 0 and starts a standby of
        // its own. With 100, that cannot happen within the 5 seconds run here.
        state().callwatchdog = nested ? 1 : 100;
        int entries = 0;
        // callTimer's next tick is made due at the same moment as the standby, right behind it.
        calls->callTimer().setEnabled(false);
        clock.schedule(1000, [&] {
            ++entries;
            calls->standby();
        });
        // Must come after the schedule call. Enabling starts the timer's second afresh, so both
        // fall due 1000 ms from now, and the one registered first runs first.
        calls->callTimer().setEnabled(true);
        calls->callTimer().setOnTick([&] {
            // A tick that finds the watchdog at 1 in a call is the one that enters standby.
            // Reaching it during the first standby shows that neither value had been reset yet at
            // that point.
            if (state().callwatchdog == 1 && state().incall)
                ++entries;
            calls->onCallTimerFired();
        });
        clock.advance(5000);
        // The handler above refers to the local entries, so the plain one must be back before this
        // lambda returns.
        calls->callTimer().setOnTick([&] { calls->onCallTimerFired(); });
        EXPECT_EQ(entries, nested ? 2 : 1);
        auto& s = state();
        return Outcome{s.callstage, s.countdown, s.callwatchdog, s.incall, s.callabandoned, s.calleridseen,
                       s.anonymouscaller, controls.line.DeviceActive(), controls.line.CallActive(),
                       controls.play.DeviceActive(), controls.record.DeviceActive(), pointer.back(), s.callernumber};
    };
    const Outcome once = runCall(false);
    const Outcome twice = runCall(true);
    EXPECT_EQ(once, twice);
    // Two runs could be equal and both wrong, so the end state is also checked by itself.
    EXPECT_TRUE(twice.lineOpen);
    EXPECT_FALSE(twice.callActive);
    EXPECT_FALSE(twice.lastPointer);
}

TEST_F(CallsFixture, APrivilegeLostMidCallMakesTheNextTickCloseAndReopenTheLine)
{
    openLine();
    armCallRoad();
    ringUntilAnswered();
    const int opens = line.openCount();
    // Moves off the tick, so that the loss falls between two ticks and the next second holds the
    // tick that reacts to it.
    clock.advance(400);
    line.losePrivilege(true, false);
    lineActions.clear();
    clock.advance(1000);
    ASSERT_EQ(lineActions.size(), 3u);
    EXPECT_EQ(lineActions[0].second, "hung up");
    EXPECT_EQ(lineActions[1].second, "line closed");
    EXPECT_EQ(lineActions[2].second, "line open");
    EXPECT_EQ(line.openCount(), opens + 1);
    EXPECT_TRUE(controls.line.PrivilegeOwner());
    EXPECT_TRUE(line.lastOpenRequest().privileges.owner);
    EXPECT_TRUE(line.lastOpenRequest().privileges.monitor);
}

TEST_F(CallsFixture, AReArmInsideStandbysSecondLeavesTheLineOpen)
{
    openLine();
    clock.advance(500); // so that callTimer's next tick falls inside standby's second
    const int opens = line.openCount();
    // Something drops the owner privilege while standby waits with the line closed.
    clock.schedule(100, [this] { controls.line.setPrivilegeOwner(false); });
    lineActions.clear();
    const qint64 start = clock.elapsedMs();
    calls->standby();
    EXPECT_TRUE(controls.line.DeviceActive());
    EXPECT_EQ(line.openCount(), opens + 1) << "only the re-arm opened it; standby left it so";
    ASSERT_EQ(lineActions.size(), 2u);
    EXPECT_EQ(lineActions[1].second, "line open");
    // An opening before the full second is over can only be the tick's, as standby opens no
    // earlier than start + 1000.
    EXPECT_LT(lineActions[1].first, start + 1000);
}

TEST_F(CallsFixture, TheReArmRunsBeforeAnyModemWasChosen)
{
    // Losing the monitor privilege alone is enough to make the tick open the line, even if no line
    // was open before.
    controls.line.setPrivilegeMonitor(false);
    clock.advance(1000);
    EXPECT_TRUE(controls.line.PrivilegeMonitor());
    EXPECT_TRUE(controls.line.DeviceActive());
}

TEST_F(CallsFixture, CountdownIsLoweredOnceASecondAndNeverBelowZero)
{
    state().countdown = 3;
    clock.advance(2000);
    EXPECT_EQ(state().countdown, 1);
    // Ten more ticks with only 1 left to take off. A count that went to -1 would keep a wait
    // testing for != 0 running on.
    clock.advance(10'000);
    EXPECT_EQ(state().countdown, 0);
    // A wait that tests it ends at once.
    int passes = 0;
    while (state().countdown != 0) {
        clock.waitPass();
        ++passes;
    }
    EXPECT_EQ(passes, 0);
}

TEST_F(CallsFixture, PlayerDoneSetsPlaydone)
{
    const QString p = tmp.file("p.wav");
    platform::WavFile::write(p, {std::vector<int16_t>(800, 0)});
    openLine();
    controls.play.setSourceFiles(p);
    ASSERT_TRUE(controls.play.Load());
    state().playdone = false;
    controls.play.setDeviceActive(true);
    // The 800 samples are still playing after 50 ms and have ended by 150 ms, so playdone is set
    // by the end of the sound and not by its start.
    clock.advance(50);
    EXPECT_FALSE(state().playdone);
    clock.advance(100);
    EXPECT_TRUE(state().playdone);
}

TEST_F(CallsFixture, TheLampsShowTheLineAndModemActivityBlinksDuringACall)
{
    monitoringLamp.hide();
    clock.advance(1000);
    EXPECT_TRUE(monitoringLamp.isHidden()) << "no line open yet";
    EXPECT_TRUE(resetNewCallsLink.isHidden());
    openLine();
    armCallRoad();
    // An empty handler leaves the call unanswered, so the blinking seen here comes from a call
    // that is only offered.
    controls.line.onRing = [](int, int) {};
    line.offerCall();
    std::vector<bool> blink;
    for (int i = 0; i < 4; ++i) {
        clock.advance(1000);
        blink.push_back(!modemActivityLamp.isHidden());
    }
    EXPECT_FALSE(monitoringLamp.isHidden());
    EXPECT_EQ(blink, (std::vector<bool>{true, false, true, false}));
    line.callerHangsUp();
    clock.advance(1000);
    clock.advance(1000);
    EXPECT_TRUE(modemActivityLamp.isHidden());

    const QString p = tmp.file("p.wav");
    platform::WavFile::write(p, {std::vector<int16_t>(80'000, 0)});
    controls.play.setSourceFiles(p);
    controls.play.Load();
    controls.play.setDeviceActive(true);
    controls.record.setSourceFileName(tmp.file("r.wav"));
    controls.record.setDeviceActive(true);
    keypressLamp.show();
    state().newcallcount = 1;
    clock.advance(1000);
    EXPECT_FALSE(recordingLamp.isHidden());
    EXPECT_FALSE(playingLamp.isHidden());
    EXPECT_TRUE(keypressLamp.isHidden()) << "a key lights until the next tick";
    EXPECT_FALSE(resetNewCallsLink.isHidden());
    state().newcallcount = 0;
    // Stopping the devices does not change the lamps by itself; they follow at the next tick,
    // hence the second that passes before the checks.
    controls.play.setDeviceActive(false);
    controls.record.setDeviceActive(false);
    clock.advance(1000);
    EXPECT_TRUE(resetNewCallsLink.isHidden());
    EXPECT_TRUE(recordingLamp.isHidden());
    EXPECT_TRUE(playingLamp.isHidden());
}
