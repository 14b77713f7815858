// A long life on virtual time: a thousand calls in a row against the composed program with its real
// records, each ending back in standby, with memory, open files and live timers flat.
#include "SoakFixture.h"
#include "platform/Files.h"
#include "support/LineSounds.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using platform::line::CallerId;
using platform::line::CallScript;
using platform::line::ScriptedCall;
using platform::line::SimulatedLine;

namespace {

// AddressSanitizer keeps freed memory in quarantine, so the resident size grows without a leak; its
// leak checker stands in for the memory check there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeansLeaks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeMeansLeaks = false;
#else
constexpr bool kResidentSizeMeansLeaks = true;
#endif
#else
constexpr bool kResidentSizeMeansLeaks = true;
#endif

// Seconds after the answer on the shipped prompts: the greeting and the request for a number end
// at about 4.4 s, the read-back at 12 s, the please-wait music until 31.5 s, "nobody available"
// until 36.5 s, then ten seconds to press 1 for a message.
constexpr qint64 kKeysAt = 6000;
constexpr qint64 kPressOneAt = 38000;

struct CallKind {
    const char* name;
    CallScript script;
    bool leavesMessage = false;
};

CallScript withheld(int maxRings = 10)
{
    CallScript s;
    s.sendCallerId = true;
    s.callerId = CallerId{"", "", true, false};
    s.maxRings = maxRings;
    return s;
}

CallScript keying(const QString& number, qint64 hangUpAtMs = -1)
{
    CallScript s = withheld();
    s.keys.push_back({kKeysAt, number + "#"});
    s.hangUpAtMs = hangUpAtMs;
    return s;
}

CallScript message(qint64 hangUpAtMs)
{
    CallScript s = keying("0123456", hangUpAtMs);
    s.keys.push_back({kPressOneAt, "1"});
    s.talk.push_back({kPressOneAt + 4000, toneSound(8000, 500)});
    if (hangUpAtMs < 0)
        s.keys.push_back({kPressOneAt + 14000, "5"}); // a key ends the recording
    return s;
}

CallScript withNumber(const QString& number, int maxRings)
{
    CallScript s;
    s.sendCallerId = true;
    s.callerId = CallerId{number, "John Smith", false, false};
    s.maxRings = maxRings;
    return s;
}

// The mix: withheld callers who key a number, callers with numbers, hang-ups at every stage, messages.
std::vector<CallKind> callMix()
{
    CallScript unavailable = withheld();
    unavailable.callerId = CallerId{"", "", false, true};
    return {
        {"withheld caller keys a number and leaves a message", message(-1), true},
        {"caller with a number rings out", withNumber("01234567890", 4)},
        {"withheld caller hangs up before the answer", withheld(1)},
        {"hang-up during the greeting", keying("0123456", 1000)},
        {"hang-up while keying", keying("0123456", kKeysAt + 800)},
        {"hang-up during the read-back", keying("0123456", 9000)},
        {"withheld caller keys a number and waits", keying("0123456")},
        {"hang-up during the wait for the user", keying("0123456", 20000)},
        {"hang-up during nobody available", keying("0123456", 34000)},
        {"hang-up before pressing 1", keying("0123456", 41000)},
        {"hang-up during the message", message(kPressOneAt + 10000), true},
        {"caller with a number gives up at once", withNumber("07700900123", 1)},
        {"unavailable caller keys nothing", unavailable},
    };
}

// The prompts and digits the program plays, as they ship.
bool copyProgramFolder(const QString& to)
{
    const QString from = qEnvironmentVariable("ORVANTO_PROGRAM_DIR");
    const auto files = QDir(from).entryInfoList({"*.wav", "*.gif"}, QDir::Files);
    for (const QFileInfo& f : files)
        QFile::copy(f.absoluteFilePath(), to + QLatin1Char('/') + f.fileName());
    return !from.isEmpty() && !files.isEmpty();
}

struct Soak : ::testing::Test {
    SoakProgram f;
    ScriptedCall* current = nullptr;
    QStringList lastCall; // what the program did on the line in the last call, for a failure message
    bool answered = false, reopened = false;
    qint64 reopenedAtMs = -1;

    void SetUp() override
    {
        if (!copyProgramFolder(f.folder.path()))
            GTEST_SKIP() << "ORVANTO_PROGRAM_DIR does not hold the program's prompts";
        f.virtualClock.setLimitMs(std::numeric_limits<qint64>::max() / 4);
        f.store.set(settings::keys::modem, "0");
        f.store.set(settings::keys::modemname, "Orvanto simulated line");
        f.store.set(settings::keys::rings, "2");
        f.start();
        f.simulated.line().addActionObserver([this](const QString& a) {
            lastCall << QString::number(f.clock.elapsedMs()) + " " + a;
            if (a == QLatin1String("answered"))
                answered = true, reopened = false;
            else if (a == QLatin1String("line open"))
                reopened = true, reopenedAtMs = f.clock.elapsedMs(); // standby ends by opening the line again
            if (current)
                current->lineAction(a);
        });
        ASSERT_TRUE(inStandby());
    }

    SimulatedLine& line() { return f.simulated.line(); }
    bool inStandby()
    {
        const auto& s = f.program->calls().state();
        return line().isOpen() && line().callState() == SimulatedLine::CallState::None && !line().isPlaying() &&
               !line().isRecording() && !s.incall && s.callstage == 0 && (!answered || reopened);
    }
    int messages() const { return int(QDir(f.folder.path()).entryList({"1-*.wav"}, QDir::Files).size()); }

    // Places one call and runs it to its end; returns the virtual ms from the caller's end of the
    // call (their hang-up, or the program's) to standby, or -1 when standby did not come within
    // the watchdog's time. The program runs a call in nested waits, so the moments are taken as
    // they happen, not when the clock returns.
    qint64 place(const CallScript& script)
    {
        lastCall.clear();
        answered = reopened = false;
        qint64 callerDoneMs = -1;
        ScriptedCall call(f.clock, line(), script, [](const QString&) {}, [&] { callerDoneMs = f.clock.elapsedMs(); });
        current = &call;
        call.start();
        const qint64 giveUp = f.clock.elapsedMs() + 600'000;
        while (!call.isFinished() && f.clock.elapsedMs() < giveUp)
            f.virtualClock.advance(100);
        const qint64 standbyBy = f.clock.elapsedMs() + (calls::CallState::kWatchdogSeconds + 20) * 1000LL;
        while (!inStandby() && f.clock.elapsedMs() < standbyBy)
            f.virtualClock.advance(100);
        current = nullptr;
        qint64 took = -1;
        if (inStandby() && call.isFinished())
            took = answered ? std::max<qint64>(0, reopenedAtMs - callerDoneMs) : 0;
        f.virtualClock.advance(5000); // a pause before the next caller
        // Back in the main loop between calls, as in the program: windows closed with deleteLater go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return took;
    }
};

} // namespace

TEST_F(Soak, AThousandCallsInARowEachEndInStandbyWithMemoryFilesAndTimersFlat)
{
    const std::vector<CallKind> mix = callMix();
    ProcessUse warm{}, end{};
    size_t warmTimers = 0, endTimers = 0;
    qint64 slowest = 0;
    for (int i = 0; i < 1000; ++i) {
        const CallKind& kind = mix[size_t(i) % mix.size()];
        const int before = messages();
        const qint64 took = place(kind.script);
        ASSERT_GE(took, 0) << "call " << i << " (" << kind.name << ") did not end in standby:\n"
                           << lastCall.join('\n').toStdString();
        slowest = std::max(slowest, took);
        if (kind.leavesMessage) {
            ASSERT_EQ(messages(), before + 1) << "call " << i << " (" << kind.name << ") left no message";
            // The user plays it, which moves it to the old store; the old store is cleared now and then.
            emit f.c().strip.playNewMessagesLink->clicked();
            EXPECT_EQ(messages(), before) << "call " << i << ": playing did not take the message out of the new store";
        }
        if (i % 100 == 99)
            for (const QString& old : QDir(f.folder.path()).entryList({"2-*.wav"}, QDir::Files))
                QFile::remove(f.folder.file(old));
        // Resources are compared at the same point of the mix, after a minute in standby.
        if (i >= 99 && (i + 1) % int(mix.size()) == 0) {
            f.virtualClock.advance(60'000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const ProcessUse now = ProcessUse::now();
            if (warm.residentKb == 0) {
                warm = now;
                warmTimers = f.clock.live();
            }
            end = now;
            endTimers = f.clock.live();
        }
    }
    std::printf("soak: after about 100 calls %lld kB, %d files, %zu live timers; after 1000 calls %lld kB, %d files, %zu live "
                "timers; slowest return to standby %lld ms\n",
                warm.residentKb, warm.openFiles, warmTimers, end.residentKb, end.openFiles, endTimers, slowest);
    EXPECT_EQ(end.openFiles, warm.openFiles);
    EXPECT_EQ(endTimers, warmTimers);
    // 900 calls add two log lines each to the call list the window shows; anything beyond a few
    // megabytes is a leak.
    if (kResidentSizeMeansLeaks) {
        EXPECT_LT(end.residentKb - warm.residentKb, 8 * 1024);
    }
    EXPECT_GT(platform::Files::readLines(f.folder.file("calls.txt")).size(), 1000);
}

// A caller who hangs up ends the call: the program is back in standby within seconds, whatever
// stage the call was in, and the next caller is answered.
TEST_F(Soak, AHangUpAtEveryStageEndsTheCallAtOnce)
{
    const std::pair<const char*, CallScript> stages[] = {
        {"the greeting", keying("0123456", 1000)},
        {"keying", keying("0123456", kKeysAt + 800)},
        {"the read-back", keying("0123456", 9000)},
        {"the wait for the user", keying("0123456", 20000)},
        {"nobody available", keying("0123456", 34000)},
        {"the press-1 window", keying("0123456", 41000)},
        {"the message", message(kPressOneAt + 10000)},
    };
    for (const auto& [stage, script] : stages) {
        const qint64 took = place(script);
        EXPECT_TRUE(answered) << "the caller before a hang-up during " << stage << " was not answered";
        EXPECT_TRUE(took >= 0 && took <= 5000) << "hang-up during " << stage << ": standby " << took << " ms after it";
    }
}
