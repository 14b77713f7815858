/*
 * Runs the line, player and recorder controls against a simulated phone line on a virtual clock,
 * so seconds of call time pass without waiting. A test acts as the caller on the simulated line
 * and as the program on the controls, then compares the two. The fixture turns callbacks into
 * strings in one shared list; they arrive when the clock is advanced, so the clock has to move
 * before a test looks at them. Tests that need a live call start from one helper that opens the
 * line, offers a call and answers it.
 */
#include "platform/VirtualClock.h"
#include "platform/line/LineControls.h"
#include "platform/line/SimulatedLine.h"
#include "support/LineSounds.h"
#include "support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::line;

namespace {

// A second provider with two lines, standing in for SIP accounts.
class TwoLines final : public LineProvider {
public:
    explicit TwoLines(Clock& clock) : a(clock, "sip: alice"), b(clock, "sip: bob") {}
    int deviceCount() const override { return 2; }
    // The pointers go to members, so they hold only as long as this provider lives; an index other
    // than 0 or 1 gives null.
    LineDevice* device(int i) override { return i == 0 ? &a : i == 1 ? &b : nullptr; }
    SimulatedLine a, b;
};

// Members are built from the top down and each layer takes one before it: clock, provider, device
// list, controls. Reordering them would hand a constructor something not yet built.
struct Line : ::testing::Test {
    VirtualClock clock;
    SimulatedLineProvider sim{clock};
    LineDevices devices{{&sim}};
    LineControls c{devices};
    SimulatedLine& line = sim.line();
    TempFolder tmp;
    std::vector<QString> events;

    void SetUp() override
    {
        c.line.onOffering = [this] { events.push_back("offering"); };
        c.line.onRing = [this](int n, int) { events.push_back("ring " + QString::number(n)); };
        // The number is read back from the control when the callback runs, so this also checks
        // that it is set before the event is raised.
        c.line.onCallerID = [this] { events.push_back("callerid " + c.line.CallCallerIDNumber()); };
        c.line.onConnected = [this] { events.push_back("connected"); };
        c.line.onDigitReceived = [this](int code, int) { events.push_back("key " + QString(QChar(code))); };
        c.line.onDisconnected = [this] { events.push_back("disconnected"); };
        c.play.onDone = [this] { events.push_back("done @" + QString::number(clock.elapsedMs())); };
    }
    // Leaves a connected call behind, with the clock 1010 ms further on and the offering, ring and
    // connected entries in the list. Tests that compare the list clear it afterwards.
    void answeredCall()
    {
        c.line.setDeviceActive(true);
        line.offerCall();
        line.ring();
        clock.advance(10);
        c.line.setCallOwner(true);
        c.line.Answer();
        clock.advance(1000);
    }
};

} // namespace

TEST_F(Line, ACallArrivesAsEventsInOrderAndKeysOnlyWhileMonitored)
{
    c.line.setDeviceActive(true);
    ASSERT_TRUE(c.line.DeviceActive());
    line.offerCall();
    line.ring();
    line.deliverCallerId({"0123-456", "JOHN SMITH", false, false});
    line.ring();
    EXPECT_TRUE(events.empty()) << "events come from the event loop, not from inside the call";
    clock.advance(10);
    c.line.setCallOwner(true);
    EXPECT_EQ(c.line.CallOwnerApplication(), "ettt35.ocx");
    EXPECT_EQ(c.line.CallCallerIDName(), "JOHN SMITH");
    c.line.Answer();
    clock.advance(1000);
    // Pressed while digits are not monitored, so it is dropped and not kept for later: the list
    // has "key #" but no "key 1".
    line.pressKey('1');
    c.line.setCallMonitorDigitsActive(true);
    line.pressKey('#');
    line.callerHangsUp();
    clock.advance(10);
    EXPECT_EQ(events, (std::vector<QString>{"offering", "ring 1", "callerid 0123-456", "ring 2", "connected", "key #",
                                            "disconnected"}));
    EXPECT_FALSE(c.line.CallActive());
}

// Line numbers run on through the providers in the order they were given: 0 is the simulated line,
// 1 is alice and 2 is bob.
TEST_F(Line, DevicesOfSeveralProvidersKeepTheirOrderAndOnlyTheSelectedLineReports)
{
    TwoLines sip(clock);
    LineDevices all{{&sim, &sip}};
    LineControls both(all);
    EXPECT_EQ(both.line.DeviceNames(), (QStringList{"Orvanto simulated line", "sip: alice", "sip: bob"}));
    both.line.setDeviceID(7);
    EXPECT_NE(both.line.LastError(), 0);
    EXPECT_EQ(both.line.DeviceID(), 0);
    both.line.setDeviceID(2);
    EXPECT_EQ(both.line.DeviceName(), "sip: bob");

    int offers = 0;
    both.line.onOffering = [&] { ++offers; };
    both.line.setDeviceActive(true);
    // Opened directly and not through the controls, so alice has a call of her own while the
    // controls listen to bob.
    sip.a.open({});
    sip.a.offerCall();
    clock.advance(10);
    EXPECT_EQ(offers, 0);
    sip.b.offerCall();
    clock.advance(10);
    EXPECT_EQ(offers, 1);
}

TEST_F(Line, ThePlayerPlaysItsListInOrderForEachFilesLengthThenRaisesDone)
{
    const QString a = writeTone(tmp.file("a.wav"), 1500), b = writeTone(tmp.file("b.wav"), 700);
    answeredCall();
    events.clear();
    const qint64 start = clock.elapsedMs();
    c.play.setSourceFiles(a + "," + b);
    ASSERT_TRUE(c.play.Load());
    c.play.setDeviceActive(true);
    // At 2000 ms the first file (1500 ms) is over and the second is 500 ms into its 700; it ends
    // at 2200, which is the time Done must carry.
    clock.advance(2000);
    EXPECT_TRUE(c.play.DeviceActive());
    clock.advance(1000);
    EXPECT_FALSE(c.play.DeviceActive());
    EXPECT_EQ(events, (std::vector<QString>{"done @" + QString::number(start + 2200)}));
    EXPECT_EQ(line.playedFiles(), (QStringList{a, b}));
    // The caller heard both prompts back to back.
    const PcmSound heard = line.heardByCaller();
    EXPECT_GE(heard.durationMs(), 2200);
}

TEST_F(Line, ALoopedListRepeatsUntilStoppedAndAStopRaisesNoDone)
{
    const QString a = writeTone(tmp.file("wait.wav"), 1000);
    answeredCall();
    events.clear();
    c.play.setSourceFiles(a);
    c.play.setDeviceLoop(true);
    ASSERT_TRUE(c.play.Load());
    c.play.setDeviceActive(true);
    // Passes start at 0, 1000, 2000 and 3000 ms, so after 3500 ms the file has been started four
    // times.
    clock.advance(3500);
    EXPECT_TRUE(c.play.DeviceActive());
    EXPECT_EQ(line.playedFiles().size(), 4);
    c.play.setDeviceActive(false);
    clock.advance(5000);
    EXPECT_TRUE(events.empty());
}

// One bad entry fails the whole list, even after a good one. A failed load leaves nothing behind
// that would stop the next good list, and no open line is needed to load.
TEST_F(Line, LoadFailsForAMissingOrUnreadableFile)
{
    const QString good = writeTone(tmp.file("good.wav"), 100);
    c.play.setSourceFiles(good + "," + tmp.file("missing.wav"));
    EXPECT_FALSE(c.play.Load());
    c.play.setSourceFiles(tmp.write("bad.wav", "not a wave"));
    EXPECT_FALSE(c.play.Load());
    c.play.setSourceFiles("");
    EXPECT_FALSE(c.play.Load());
    c.play.setSourceFiles(good);
    EXPECT_TRUE(c.play.Load());
    EXPECT_EQ(c.play.SourceFiles(), good);
}

TEST_F(Line, TheRecorderWritesTheCallersVoiceAsLinePcm)
{
    answeredCall();
    const PcmSound voice = toneSound(2000, 300);
    c.record.setSourceFileName(tmp.file("1-1-0123.wav"));
    c.record.setDeviceActive(true);
    EXPECT_TRUE(c.record.DeviceActive());
    clock.advance(500);
    line.talk(voice); // the caller starts speaking half a second in
    clock.advance(3000);
    c.record.setDeviceActive(false);
    EXPECT_FALSE(c.record.DeviceActive());

    const auto fmt = WavFile::readFormat(tmp.file("1-1-0123.wav"));
    ASSERT_TRUE(fmt);
    EXPECT_EQ(fmt->sampleRate, 8000);
    EXPECT_EQ(fmt->bitsPerSample, 16);
    EXPECT_EQ(fmt->channels, 1);
    const auto rec = WavFile::readAsLineSound(tmp.file("1-1-0123.wav"));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->durationMs(), 3500);
    // At 8000 samples a second the 500 ms before the voice are 4000 samples, and its 2000 ms are
    // the next 16000, which must match exactly.
    const std::vector<int16_t> before(rec->samples.begin(), rec->samples.begin() + 4000);
    EXPECT_EQ(before, std::vector<int16_t>(4000, 0)) << "silence before the caller spoke";
    const std::vector<int16_t> spoken(rec->samples.begin() + 4000, rec->samples.begin() + 4000 + 16000);
    EXPECT_EQ(spoken, voice.samples);
}

TEST_F(Line, APrivilegeLostByTheOpenLineReadsFalseUntilReopened)
{
    c.line.setDeviceActive(true);
    EXPECT_TRUE(c.line.PrivilegeOwner());
    // The flags name what is taken away, owner first and monitor second, so here only monitoring
    // goes.
    line.losePrivilege(false, true);
    EXPECT_TRUE(c.line.PrivilegeOwner());
    EXPECT_FALSE(c.line.PrivilegeMonitor());
    c.line.setDeviceActive(false);
    c.line.setDeviceActive(true);
    EXPECT_TRUE(c.line.PrivilegeMonitor());
}

TEST_F(Line, ACloseErrorShowsInLastErrorAndTheLineIsClosed)
{
    c.line.setDeviceActive(true);
    // Set before closing, so that the close itself reports the error; the line must still end up
    // closed.
    line.setCloseError(kLineErrIncompatible);
    c.line.setDeviceActive(false);
    EXPECT_EQ(c.line.LastError(), kLineErrIncompatible);
    EXPECT_FALSE(c.line.DeviceActive());
}

// What every line does when the caller hangs up mid-prompt and mid-recording: the player stops
// without Done, the recording is closed whole with the audio so far, then Disconnected comes once.
TEST_F(Line, ACallerHangingUpStopsPlayerAndRecorderThenReportsDisconnectedOnce)
{
    answeredCall();
    const QString prompt = writeTone(tmp.file("long.wav"), 5000);
    c.play.setSourceList({prompt});
    ASSERT_TRUE(c.play.Load());
    c.play.setDeviceActive(true);
    c.record.setSourceFileName(tmp.file("msg.wav"));
    c.record.setDeviceActive(true);
    line.talk(toneSound(3000, 500));
    clock.advance(1500);
    events.clear();
    line.callerHangsUp();
    // Player and recorder have stopped by the time the hang-up call returns, with no clock step in
    // between; only the event waits for the clock.
    EXPECT_FALSE(c.play.DeviceActive());
    EXPECT_FALSE(c.record.DeviceActive());
    EXPECT_FALSE(c.line.CallActive());
    // Runs well past the end of the 5000 ms prompt, where a Done that was not cancelled would
    // fall.
    clock.advance(10'000);
    EXPECT_EQ(events, std::vector<QString>{"disconnected"});
    auto msg = WavFile::readAsLineSound(tmp.file("msg.wav"));
    ASSERT_TRUE(msg);
    EXPECT_NEAR(double(msg->durationMs()), 1500, 20);
}

// A message being recorded is on the disk as it comes: read while the recorder still runs (as
// after a kill), the file is a whole WAV holding the audio up to its last second.
TEST_F(Line, ARecordingInProgressIsAWholeFileWithTheAudioUpToItsLastSecond)
{
    answeredCall();
    c.record.setSourceFileName(tmp.file("msg.wav"));
    c.record.setDeviceActive(true);
    line.talk(toneSound(5000, 500));
    clock.advance(3500);
    ASSERT_TRUE(c.record.DeviceActive());
    auto format = WavFile::readFormat(tmp.file("msg.wav"));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->dataBytes, QFileInfo(tmp.file("msg.wav")).size() - 44); // the sizes are right
    // 3500 ms have been recorded and up to one second may not be written yet, hence the range from
    // 2500 to 3500.
    EXPECT_GE(format->durationMs(), 2500);
    EXPECT_LE(format->durationMs(), 3500);
    auto sound = WavFile::readAsLineSound(tmp.file("msg.wav"));
    ASSERT_TRUE(sound);
    // Counts samples of either sign above 2000, so a file of the right length but full of silence
    // fails; 8000 of them make one second.
    int loud = 0;
    for (int16_t s : sound->samples)
        loud += std::abs(s) > 2000;
    EXPECT_GT(loud, 8000);
}

TEST_F(Line, APlayListOfPathsPlaysFilesWhoseNamesHoldCommas)
{
    answeredCall();
    const QString a = writeTone(tmp.file("a, first.wav"), 300), b = writeTone(tmp.file("b,second.wav"), 300);
    c.play.setSourceList({a, b});
    // The text form is still joined with commas and could not be split back: it would read as four
    // names. Playing both files therefore depends on the list being kept as given.
    EXPECT_EQ(c.play.SourceFiles(), a + "," + b);
    ASSERT_TRUE(c.play.Load());
    c.play.setDeviceActive(true);
    clock.advance(1000);
    EXPECT_EQ(line.playedFiles(), (QStringList{a, b}));
}

namespace {

// A line in a fault state: it reads closed but still holds what it opened (a port), until it is closed.
class FaultedLine final : public LineDevice {
public:
    void setEvents(LineEvents*) override {}
    QString name() const override { return QStringLiteral("faulted line"); }
    QString providerInfo() const override { return {}; }
    // Fails and yet takes the port, which is the state under test.
    LineResult open(const OpenRequest&) override { holdsPort = true; return kLineErrFailed; }
    LineResult close() override { holdsPort = false; return kLineOk; }
    // Stays false even while the port is held, so code that closes a line only if it reads open
    // would never release it.
    bool isOpen() const override { return false; }
    Privileges privileges() const override { return {}; }
    AssociatedDevices associatedDevices() const override { return {}; }
    LineResult setMediaModeMonitoring(int, bool) override { return kLineErrNotOpen; }
    LineResult requestOwnership() override { return kLineErrNotOpen; }
    QString callOwnerApplication() const override { return {}; }
    LineResult answer() override { return kLineErrNotOpen; }
    bool callActive() const override { return false; }
    LineResult hangUp() override { return kLineErrNotOpen; }
    LineResult releaseCall() override { return kLineErrNotOpen; }
    CallerId callerId() const override { return {}; }
    LineResult setDigitMonitoring(bool) override { return kLineErrNotOpen; }
    LineResult handOver() override { return kLineErrNotOpen; }
    bool playLoad(const QStringList&) override { return false; }
    void playSetLoop(bool) override {}
    void playSetVolumeEnabled(bool) override {}
    bool playStart() override { return false; }
    void playStop() override {}
    bool isPlaying() const override { return false; }
    bool recordStart(const QString&) override { return false; }
    void recordStop() override {}
    bool isRecording() const override { return false; }
    bool holdsPort = false;
};

class OneFaultedLine final : public LineProvider {
public:
    int deviceCount() const override { return 1; }
    LineDevice* device(int i) override { return i == 0 ? &line : nullptr; }
    FaultedLine line;
};

} // namespace

TEST_F(Line, ALineInAFaultStateLetsGoOfItsPortWhenAnotherLineIsPicked)
{
    OneFaultedLine faulted;
    LineDevices both{{&sim, &faulted}};
    LineControls controls{both};
    controls.line.setDeviceID(1);
    controls.line.setDeviceActive(true);
    ASSERT_TRUE(faulted.line.holdsPort);
    ASSERT_FALSE(controls.line.DeviceActive());
    // The control already reads inactive here, so this must not be skipped as no change: it has to
    // reach close() for the port to be released.
    controls.line.setDeviceActive(false); // what picking another line does first
    EXPECT_FALSE(faulted.line.holdsPort);
    controls.line.setDeviceID(0);
    controls.line.setDeviceActive(true);
    EXPECT_TRUE(controls.line.DeviceActive());
}
