/*
 * Plays scripted callers on a simulated line and checks what the program sees and what the script
 * reports, then checks the parser that takes such a script as a request. In the fixture a script
 * is turned into JSON and back before it runs, is started on the line, and moves on as the virtual
 * clock is advanced. Actions of the line are handed to the running script, so it can follow what
 * the program does.
 */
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
    // Replaced by each new call; the observer in place() reads it at the time of an action, so it
    // follows the call placed last.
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
        // Started last, so that no action of the line comes before the observer is in place.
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
    // The third flag marks the number as withheld.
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
    // Times count from the answer. The two keys of one entry go out 250 ms apart, so '4' comes at
    // about 2000 ms and '#' at about 2250.
    s.keys = {{2000, "4#"}};
    s.talk = {{1000, toneSound(500)}};
    s.hangUpAtMs = 5000;
    std::vector<std::pair<qint64, QString>> keys;
    qint64 connectedAt = -1;
    // Replaces the fixture's handler: the program answers as soon as it rings, and digits are
    // monitored from the moment of connection, well before the first key.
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

// The companion's request is bounded: what a caller could do passes, anything more is refused
// with a reason, and no request makes the parser take memory the sender chose.
TEST(CallRequest, WithinTheLimitsItIsACallAndBeyondThemItIsRefused)
{
    CallScript ok;
    ok.sendCallerId = true;
    ok.callerId = {"0123", "Ann", false, false};
    ok.keys = {{1000, "0123#"}};
    ok.talk = {{2000, toneSound(1000)}};
    ok.hangUpAtMs = 9000;
    QString why;
    // The last byte of the request is cut off first; the parser gets the bare JSON object.
    auto parsed = parseCallRequest(callRequest(ok).chopped(1), &why);
    ASSERT_TRUE(parsed) << why.toStdString();
    EXPECT_EQ(parsed->callerId.number, "0123");
    ASSERT_EQ(parsed->keys.size(), 1u);
    EXPECT_EQ(parsed->keys[0].keys, "0123#");
    ASSERT_EQ(parsed->talk.size(), 1u);
    EXPECT_EQ(parsed->talk[0].sound.samples, toneSound(1000).samples);
    EXPECT_EQ(parsed->hangUpAtMs, 9000);

    // Changes one thing in a script known to pass, so a refusal can only come from that change.
    auto with = [&](auto change) {
        CallScript s = ok;
        change(s);
        return callRequest(s).chopped(1);
    };
    // 121 seconds of 16-bit sound at 8000 samples a second, 1,936,000 bytes before base64.
    const QByteArray longTalkPcm = QByteArray(2 * 8000 * 121, 'A').toBase64();
    // Each text is the exact reason expected. The values lie just or clearly outside a bound: 101
    // and 21 entries, a negative time, two hours for the hang-up, one byte over the request size.
    const std::pair<const char*, QByteArray> refused[] = {
        {"not a call", "{\"hello\": 1}"},
        {"not a call", "not json at all"},
        {"not a call", "{\"call\": {\"keys\": 5}}"},
        {"too many key entries", with([](CallScript& s) { s.keys.assign(101, {0, "1"}); })},
        {"too many keys", with([](CallScript& s) { s.keys.assign(2, {0, QString(600, '1')}); })},
        {"too many talk entries", with([](CallScript& s) { s.talk.assign(21, {0, toneSound(10)}); })},
        {"too much audio", "{\"call\": {\"talk\": [{\"atMs\": 0, \"pcm\": \"" + longTalkPcm + "\"}]}}"},
        {"a key entry needs a time within the hour and keys", with([](CallScript& s) { s.keys = {{-5, "1"}}; })},
        {"a talk entry needs a time within the hour and audio", "{\"call\": {\"talk\": [{\"atMs\": 4e9, \"pcm\": \"\"}]}}"},
        {"the hang-up needs a time within the hour", with([](CallScript& s) { s.hangUpAtMs = 7'200'000; })},
        {"the request is too large", QByteArray(CallRequestLimits::kMaxRequestBytes + 1, ' ')},
    };
    for (const auto& [reason, line] : refused) {
        // Cleared so that a reason from the row before cannot pass for this one.
        why.clear();
        EXPECT_FALSE(parseCallRequest(line, &why)) << reason;
        EXPECT_EQ(why, reason);
    }
}
