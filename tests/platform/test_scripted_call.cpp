#include "platform/VirtualClock.h"
#include "platform/line/LineControls.h"
#include "platform/line/ScriptedCall.h"
#include "support/LineSounds.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::line;

namespace {
struct Scripted : ::testing::Test {
    VirtualClock clock;
    SimulatedLineProvider sim{clock};
    LineDevices devices{{&sim}};
    LineControls c{devices};
    std::vector<QString> seen; // what the program saw, in order
    std::vector<QString> reported;
    bool finished = false;
    std::unique_ptr<ScriptedCall> call;

    void SetUp() override
    {
        c.line.onRing = [this](int n, int) { seen.push_back("ring " + QString::number(n)); };
        c.line.onCallerID = [this] { seen.push_back("callerid " + c.line.CallCallerIDNumber()); };
        c.line.setDeviceActive(true);
    }
    void place(const CallScript& script)
    {
        // Through its JSON form, as the companion sends it.
        call = std::make_unique<ScriptedCall>(clock, sim.line(), CallScript::fromJson(script.toJson()),
                                              [this](const QString& r) { reported.push_back(r); },
                                              [this] { finished = true; });
        sim.line().addActionObserver([this](const QString& a) {
            if (call)
                call->lineAction(a);
        });
        call->start();
    }
};
} // namespace

TEST_F(Scripted, CallerIdComesAfterTheFirstRingOrBeforeItAndTheCallerGivesUp)
{
    CallScript s;
    s.sendCallerId = true;
    s.callerId = {"0123456", "JOHN", false, false};
    s.maxRings = 3;
    place(s);
    clock.advance(60'000);
    EXPECT_EQ(seen, (std::vector<QString>{"ring 1", "callerid 0123456", "ring 2", "ring 3"}));
    EXPECT_TRUE(finished);
    EXPECT_EQ(reported.back(), "caller gave up after 3 rings");
    EXPECT_FALSE(c.line.CallActive());

    seen.clear();
    finished = false;
    s.callerIdBeforeFirstRing = true;
    s.callerId = {"", "", true, false};
    place(s);
    clock.advance(60'000);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "callerid ");
    EXPECT_TRUE(c.line.CallCallerIDWithheld());
}

TEST_F(Scripted, AfterTheAnswerKeysAndSpeechComeAtTheirSecondsAndTheCallerHangsUp)
{
    CallScript s;
    s.keys = {{2000, "4#"}};
    s.talk = {{1000, toneSound(500)}};
    s.hangUpAtMs = 5000;
    std::vector<std::pair<qint64, QString>> keys;
    qint64 connectedAt = -1;
    c.line.onRing = [this](int, int) { c.line.Answer(); };
    c.line.onConnected = [&] {
        connectedAt = clock.elapsedMs();
        c.line.setCallMonitorDigitsActive(true);
    };
    c.line.onDigitReceived = [&](int code, int) { keys.emplace_back(clock.elapsedMs(), QString(QChar(code))); };
    place(s);
    clock.advance(20'000);
    ASSERT_GT(connectedAt, 0);
    ASSERT_EQ(keys.size(), 2u);
    // Counted from the answer, which comes a moment before the line reports the call connected.
    EXPECT_NEAR(double(keys[0].first - connectedAt), 2000, 400);
    EXPECT_EQ(keys[1].first - keys[0].first, 250);
    EXPECT_EQ(keys[1].second, "#");
    EXPECT_TRUE(finished);
    EXPECT_EQ(reported.back(), "caller hung up");
    EXPECT_NE(std::find(reported.begin(), reported.end(), "caller talks for 0.5 s"), reported.end());
}
