// The voice-modem line device against the emulated modem on a pseudo-terminal, on real time.
#include "EmulatedModem.h"

#include "platform/RealClock.h"
#include "platform/WavFile.h"
#include "platform/modem/ModemLineDevice.h"
#include "platform/modem/ModemLineProvider.h"
#include "platform/modem/ModemProbe.h"
#include "platform/modem/SerialPort.h"
#include "platform/modem/VoiceFormat.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace platform;
using namespace platform::modem;

namespace {

// Writes down the line's events in order, so a test can compare the whole sequence and notice an
// extra or missing one. Media mode changes are left out and do not disturb such a comparison.
class RecordedEvents : public line::LineEvents {
public:
    QStringList seen;
    std::function<void(int)> onDigit;
    void offering() override { seen << "offering"; }
    void ring(int n) override { seen << QStringLiteral("ring %1").arg(n); }
    void callerIdArrived() override { seen << "callerid"; }
    void connected() override { seen << "connected"; }
    // The code is the key's character, so 53 is kept as "digit 5". onDigit runs inside the event,
    // which lets a test act on the line from there.
    void digitReceived(int c) override
    {
        seen << QStringLiteral("digit ") + QChar(c);
        if (onDigit)
            onDigit(c);
    }
    void disconnected() override { seen << "disconnected"; }
    void callMediaModeChange(int) override {}
    void playDone() override { seen << "done"; }
};

// A sine at 8000 samples a second, 8 for each millisecond: 500 ms give 4000 samples.
PcmSound tone(int hz, int ms, int amplitude = 9000)
{
    PcmSound s;
    for (int i = 0; i < ms * 8; ++i)
        s.samples.push_back(int16_t(amplitude * std::sin(2 * M_PI * hz * i / 8000.0)));
    return s;
}

// What a sound becomes after the trip through the modem's coding.
std::vector<int16_t> throughCoding(VoiceCoding coding, const std::vector<int16_t>& samples)
{
    // The narrower codings lose precision, so a sound cannot be compared with its original.
    // Sending the expected samples through the same coding gives them the same loss and allows an
    // exact comparison.
    QByteArray bytes;
    encodeVoice(coding, samples.data(), samples.size(), bytes);
    std::vector<int16_t> out;
    VoiceDecoder(coding).decode(bytes.constData(), size_t(bytes.size()), out);
    return out;
}

// Where needle starts inside haystack, or -1.
qint64 findRun(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle)
{
    // The run must match sample for sample; one sample missing or added inside it gives -1.
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? -1 : qint64(it - haystack.begin());
}

// Members outlive the devices, which are locals of the tests: a device keeps a pointer to events
// and may report until it is destroyed.
class ModemLineTest : public ::testing::Test {
protected:
    RealClock clock;
    RecordedEvents events;
    TempFolder dir;

    // Lets events run until done() holds; fails after ms.
    bool waitFor(const std::function<bool()>& done, int ms = 5000)
    {
        // Gives the loop something to wake for every 10 ms, so done() and the time limit are
        // looked at even when the modem is silent.
        QTimer tick;
        tick.start(10);
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            clock.waitPass();
        }
        return true;
    }
    // Lets time pass with events still handled, unlike a sleep. The limit is a second longer than
    // the time asked for, so the wait ends by its condition.
    void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        waitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
    }
    // Looks at all events since the list was last cleared. An older event of the same name
    // satisfies it at once, so tests clear seen before they wait for a repeat.
    bool waitSeen(const QString& event, int ms = 5000) { return waitFor([&] { return events.seen.contains(event); }, ms); }
    // Returns the device unopened, with its events already connected, so a test can check the
    // result of open() itself.
    std::unique_ptr<ModemLineDevice> deviceOn(EmulatedModem& modem)
    {
        EXPECT_TRUE(waitFor([&] { return !modem.port().isEmpty(); })) << "the emulator did not start";
        auto d = std::make_unique<ModemLineDevice>(clock, ModemPort{modem.port(), "Test modem", {}, 57600});
        d->setEvents(&events);
        return d;
    }
};

// What differs between the emulated modems and what the line must make of it; the test's steps are
// the same for each.
struct Dialect {
    const char* name;
    VoiceCoding coding;
    bool callerIdBeforeRing;
    const char* callerId; // what the line sends as NMBR
    line::CallerId expected;
    const char* hangUpCode;
};

// Makes a failure show the dialect's name instead of the struct's raw bytes.
void PrintTo(const Dialect& d, std::ostream* os) { *os << d.name; }

class ModemDialectTest : public ModemLineTest, public ::testing::WithParamInterface<Dialect> {};

} // namespace

// One modem and one line go through all stages, and the modem's counts run on: a stage added or
// moved changes the numbers the later waits expect.
TEST_P(ModemDialectTest, TakesAWholeCallAndIsReadyForTheNext)
{
    const Dialect& p = GetParam();
    EmulatedModem modem(QString::fromLatin1(p.name));
    auto line = deviceOn(modem);
    ASSERT_EQ(line->open({}), line::kLineOk);
    EXPECT_TRUE(line->isOpen());
    // The line must have put the modem into voice mode and switched caller ID on before the first
    // ring comes.
    EXPECT_TRUE(waitFor([&] { return modem.saw("cmd AT+FCLASS=8") && modem.saw("cmd AT+VCID=1"); }));

    // Caller ID before or after the first ring, both as one call.
    if (p.callerIdBeforeRing) {
        modem.send(QStringLiteral("cid ") + p.callerId);
        // A pause, so that the report reaches the line on its own and not together with the ring.
        settle(100);
        modem.send("ring");
        ASSERT_TRUE(waitSeen("ring 1"));
        // The caller ID alone already opens the call; the ring after it must not offer it a second
        // time.
        EXPECT_EQ(events.seen, (QStringList{"offering", "callerid", "ring 1"}));
    } else {
        modem.send("ring");
        ASSERT_TRUE(waitSeen("ring 1"));
        modem.send(QStringLiteral("cid ") + p.callerId);
        ASSERT_TRUE(waitSeen("callerid"));
        EXPECT_EQ(events.seen, (QStringList{"offering", "ring 1", "callerid"}));
    }
    EXPECT_EQ(line->callerId().number, p.expected.number);
    EXPECT_EQ(line->callerId().withheld, p.expected.withheld);
    EXPECT_EQ(line->callerId().unavailable, p.expected.unavailable);
    // A further ring counts up within the same call.
    modem.send("ring");
    ASSERT_TRUE(waitSeen("ring 2"));
    EXPECT_TRUE(line->callActive());

    ASSERT_EQ(line->answer(), line::kLineOk);
    ASSERT_TRUE(waitSeen("connected"));
    EXPECT_TRUE(modem.saw("offhook"));
    // The keys are sent only once the receive stream runs.
    ASSERT_TRUE(waitFor([&] { return modem.saw("vrx start"); }));

    // Keys, one event each, in order, whatever the framing.
    line->setDigitMonitoring(true);
    events.seen.clear();
    modem.send("keys 0123#");
    ASSERT_TRUE(waitSeen("digit #"));
    // Waits on after the last key, so that a key reported twice would still land in the list.
    settle(200);
    EXPECT_EQ(events.seen, (QStringList{"digit 0", "digit 1", "digit 2", "digit 3", "digit #"}));

    // Two files played back to back, no faster than real time, as the caller hears them.
    const PcmSound a = tone(600, 500), b = tone(1000, 300);
    WavFile::write(dir.file("a.wav"), a);
    WavFile::write(dir.file("b.wav"), b);
    ASSERT_TRUE(line->playLoad({dir.file("a.wav"), dir.file("b.wav")}));
    events.seen.clear();
    QElapsedTimer played;
    played.start();
    ASSERT_TRUE(line->playStart());
    ASSERT_TRUE(waitSeen("done"));
    // The files last 500 + 300 = 800 ms, of which 20 ms are allowed for timing. "done" sent when
    // the data was merely handed over would come too early.
    EXPECT_GE(played.elapsed(), 780);
    EXPECT_FALSE(line->isPlaying());
    // The first receive stream began with the answer; after playing, the line has to start it
    // again or the caller is no longer heard.
    ASSERT_TRUE(waitFor([&] { return modem.count("vrx start") == 2; })) << "no receive stream after the play";
    modem.send(QStringLiteral("save ") + dir.file("heard.wav"));
    ASSERT_TRUE(waitFor([&] { return modem.saw("done save"); }));
    // The two sounds are joined before coding: 4000 + 2400 = 6400 samples. The comparison is
    // exact, so a gap between the files or a lost sample fails.
    std::vector<int16_t> sent = a.samples;
    sent.insert(sent.end(), b.samples.begin(), b.samples.end());
    const auto heard = WavFile::readAsLineSound(dir.file("heard.wav"));
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->samples, throughCoding(p.coding, sent));

    // The caller's voice recorded, keys taken out of it.
    PcmSound voice = tone(440, 600, 12000);
    for (size_t i = 0; i < voice.samples.size(); i += 7)
        voice.samples[i] = 0x1010; // DLE bytes inside the audio
    WavFile::write(dir.file("voice.wav"), voice);
    const QString message = dir.file("1-1-Withheld.wav");
    ASSERT_TRUE(line->recordStart(message));
    EXPECT_TRUE(line->isRecording());
    // The key is sent right after the talk command, so its code falls into the voice data. 1200 ms
    // leave room for the 600 ms of voice.
    modem.send(QStringLiteral("talk ") + dir.file("voice.wav"));
    modem.send("keys 5");
    settle(1200);
    line->recordStop();
    EXPECT_FALSE(line->isRecording());
    const auto recorded = WavFile::readAsLineSound(message);
    ASSERT_TRUE(recorded);
    // The recording may hold more before and after the voice, so the voice is searched for as one
    // unbroken run. A key code left in the sound would break it.
    EXPECT_GE(findRun(recorded->samples, throughCoding(p.coding, voice.samples)), 0)
        << "the caller's voice is not in the recording (" << recorded->samples.size() << " samples)";
    EXPECT_TRUE(waitSeen("digit 5"));

    // The caller hangs up during a prompt: the player stops without Done, the line reports it once
    // and stays open for the next call.
    WavFile::write(dir.file("long.wav"), tone(700, 5000));
    ASSERT_TRUE(line->playLoad({dir.file("long.wav")}));
    ASSERT_TRUE(line->playStart());
    // The second transmit stream, after that of the two files: the hang-up must hit a prompt that
    // is really being sent.
    ASSERT_TRUE(waitFor([&] { return modem.count("vtx start") == 2; }));
    events.seen.clear();
    // Each dialect tells the hang-up by another code, with the same outcome expected.
    modem.send(QStringLiteral("hangup ") + p.hangUpCode);
    ASSERT_TRUE(waitSeen("disconnected"));
    EXPECT_FALSE(line->callActive());
    EXPECT_FALSE(line->isPlaying());
    // The caller ID stays readable after the call has ended.
    EXPECT_EQ(line->callerId().number, p.expected.number);
    EXPECT_TRUE(waitFor([&] { return modem.saw("onhook"); }));
    EXPECT_TRUE(line->isOpen());
    modem.send("ring");
    ASSERT_TRUE(waitSeen("ring 1"));
    // The full list shows that the end came once and without "done", and that the next call starts
    // counting its rings at 1.
    EXPECT_EQ(events.seen, (QStringList{"disconnected", "offering", "ring 1"}));
    EXPECT_EQ(line->close(), line::kLineOk);
    EXPECT_FALSE(line->isOpen());
}

// The rows cover a withheld caller, an unavailable one and a plain number, with the caller ID
// before the ring in the first row and after it in the others. The function at the end names each
// test after its dialect.
INSTANTIATE_TEST_SUITE_P(
    Dialects, ModemDialectTest,
    ::testing::Values(Dialect{"plain", VoiceCoding::MuLaw, true, "P", {{}, {}, true, false}, "b"},
                      Dialect{"framed", VoiceCoding::Linear8, false, "OUT-OF-AREA", {{}, {}, false, true}, "d"},
                      Dialect{"wide", VoiceCoding::MuLaw, false, "0201234", {"0201234", {}, false, false}, "s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemLineTest, AKeyDuringPlaySilencesTheStreamAtOnceWithoutDone)
{
    EmulatedModem modem("plain");
    ASSERT_TRUE(waitFor([&] { return !modem.port().isEmpty(); }));
    // The user's extra commands from modem.ini go after the reset, "AT" added where it is missing.
    auto line = std::make_unique<ModemLineDevice>(clock, ModemPort{modem.port(), "Test modem", "AT+VGT=128 S7=60", 57600});
    line->setEvents(&events);
    ASSERT_EQ(line->open({}), line::kLineOk);
    ASSERT_TRUE(waitFor([&] { return modem.saw("cmd AT+VGT=128") && modem.saw("cmd ATS7=60"); }));
    const auto& cmds = modem.lines();
    // ATZ puts the modem back to its stored settings, so commands sent before it would be lost.
    EXPECT_LT(cmds.indexOf("cmd ATZ"), cmds.indexOf("cmd AT+VGT=128"));
    modem.send("ring");
    ASSERT_TRUE(waitSeen("ring 1"));
    line->answer();
    ASSERT_TRUE(waitSeen("connected"));
    line->setDigitMonitoring(true);
    WavFile::write(dir.file("long.wav"), tone(800, 5000));
    ASSERT_TRUE(line->playLoad({dir.file("long.wav")}));
    // The player is stopped from within the key event, while the line is still handling what the
    // modem sent.
    events.onDigit = [&](int) { line->playStop(); };
    ASSERT_TRUE(line->playStart());
    ASSERT_TRUE(waitFor([&] { return modem.saw("vtx start"); }));
    // Half a second into the five-second file, so the stop comes in the middle of the stream.
    settle(500);
    QElapsedTimer t;
    t.start();
    modem.send("keys 9");
    // The emulator's line goes on after "vtx end", so it is matched by its start and not with
    // saw().
    ASSERT_TRUE(waitFor([&] { return std::any_of(modem.lines().begin(), modem.lines().end(),
                                                 [](const QString& l) { return l.startsWith("vtx end"); }); }));
    // With more than four seconds of the file left, an end within one second means the rest was
    // dropped and not played out.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(line->isPlaying());
    // Gives a late "done" time to show up before its absence is checked.
    settle(300);
    EXPECT_FALSE(events.seen.contains("done"));
    EXPECT_TRUE(line->callActive());
}

TEST_F(ModemLineTest, APortThatIsNoVoiceModemFailsAsIncompatible)
{
    EmulatedModem modem("data");
    auto line = deviceOn(modem);
    // A failed open leaves the line open with its error kept; close() then returns that same error
    // and only now the line reads closed.
    EXPECT_EQ(line->open({}), line::kLineErrIncompatible);
    EXPECT_EQ(line->lastError(), line::kLineErrIncompatible);
    // The set-up page learns it when it closes the line.
    EXPECT_TRUE(line->isOpen());
    EXPECT_EQ(line->close(), line::kLineErrIncompatible);
    EXPECT_FALSE(line->isOpen());
}

TEST_F(ModemLineTest, AModemThatVanishesOrHangsInACallEndsItAndReadsClosed)
{
    struct Case {
        const char* command;
        line::LineResult error;
    };
    // A port that disappears and a modem that stops answering end the call alike but with
    // different errors. Each round builds its own modem and line; the line, declared later, is
    // destroyed first.
    for (const Case& c : {Case{"unplug", kModemErrPortGone}, Case{"freeze", kModemErrNoAnswer}}) {
        SCOPED_TRACE(c.command);
        events.seen.clear();
        EmulatedModem modem("plain");
        auto line = deviceOn(modem);
        ASSERT_EQ(line->open({}), line::kLineOk);
        modem.send("ring");
        ASSERT_TRUE(waitSeen("ring 1"));
        line->answer();
        ASSERT_TRUE(waitSeen("connected"));
        ASSERT_TRUE(waitFor([&] { return modem.saw("vrx start"); }));
        WavFile::write(dir.file("voice.wav"), tone(500, 400, 12000));
        modem.send(QStringLiteral("talk ") + dir.file("voice.wav"));
        const QString message = dir.file("1-1-Withheld.wav");
        ASSERT_TRUE(line->recordStart(message));
        settle(700);
        modem.send(c.command);
        // A frozen modem gives no sign of its own, so its loss shows only after a wait for an
        // answer runs out; hence the longer limit.
        ASSERT_TRUE(waitSeen("disconnected", 8000));
        EXPECT_EQ(events.seen.count("disconnected"), 1);
        // The message so far is kept, whole.
        EXPECT_FALSE(line->isRecording());
        const auto kept = WavFile::readAsLineSound(message);
        ASSERT_TRUE(kept);
        // 400 ms of voice are 3200 samples; 3000 of them, or 375 ms, must at least be there.
        // Reading the file also shows that it was finished properly.
        EXPECT_GE(kept->samples.size(), 3000u);
        // Unlike a caller's hang-up, the loss of the modem closes the line too.
        EXPECT_FALSE(line->isOpen());
        EXPECT_FALSE(line->callActive());
        EXPECT_EQ(line->lastError(), c.error);
    }
}

TEST_F(ModemLineTest, ACallerWhoStopsRingingIsGoneAfterEightSeconds)
{
    EmulatedModem modem("framed");
    auto line = deviceOn(modem);
    ASSERT_EQ(line->open({}), line::kLineOk);
    modem.send("ring");
    ASSERT_TRUE(waitSeen("ring 1"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitSeen("disconnected", 12000));
    // The clock starts when the test sees the ring, a little after the line did, so half a second
    // less than eight is accepted.
    EXPECT_GE(t.elapsed(), 7500);
    EXPECT_FALSE(line->callActive());
    events.seen.clear();
    modem.send("ring");
    ASSERT_TRUE(waitSeen("ring 1"));
    // The old call is gone for good: the next ring is offered as a new call, counted from 1.
    EXPECT_EQ(events.seen, (QStringList{"offering", "ring 1"}));
}

TEST_F(ModemLineTest, HonoursAnotherProgramsLockFileAndTakesOverAStaleOne)
{
    EmulatedModem modem("plain");
    auto line = deviceOn(modem);
    const QString lock = SerialPort::lockFileFor(modem.port());
    if (::access("/var/lock", W_OK) != 0)
        GTEST_SKIP() << "the lock folder is not writable here";
    // Writes the process number right-aligned in ten characters and a line feed: for 1, nine
    // spaces, "1" and LF. A failed ASSERT in here leaves only this function, not the test.
    auto writeLock = [&](int pid) {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(pid).rightJustified(10, ' ') + "\n");
    };
    // Process 1 runs as long as the system does, so this lock has a living owner.
    writeLock(1); // a live process
    EXPECT_EQ(line->open({}), kModemErrPortInUse);
    EXPECT_FALSE(line->isOpen());
    // 4194302 lies at the very top of the process numbers Linux can give out.
    writeLock(0x3ffffe); // no such process
    EXPECT_EQ(line->open({}), line::kLineOk);
    // The stale file has been replaced by the line's own lock, which must be gone again after
    // close().
    EXPECT_TRUE(QFile(lock).exists());
    line->close();
    EXPECT_FALSE(QFile(lock).exists());
}

TEST_F(ModemLineTest, TheProbeListsVoiceModemsOnlyAndLeavesThePortAsItWas)
{
    EmulatedModem voice("plain"), data("data");
    ASSERT_TRUE(waitFor([&] { return !voice.port().isEmpty() && !data.port().isEmpty(); }));
    // The test keeps the port open itself, so its settings can be read before and after the probe
    // on one descriptor. O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps
    // the port from becoming the controlling terminal.
    const int fd = ::open(voice.port().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    struct termios before {}, after {};
    ::tcgetattr(fd, &before);
    // One voice modem, one that handles data only and one port that does not exist: only the first
    // may be listed.
    const auto found = ModemProbe::voiceModems({voice.port(), data.port(), "/dev/no-such-port"});
    ::tcgetattr(fd, &after);
    ::close(fd);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].port, voice.port());
    EXPECT_EQ(found[0].name, "Emulated plain voice modem on " + voice.port());
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));

    // The set-up ports come first and are listed even when they do not answer.
    const QString ini = dir.write("modem.ini", "[modem1]\nport=/dev/ttyACM7\n");
    ModemLineProvider provider(clock, ini, QStringList{voice.port(), data.port()});
    // One device comes from modem.ini and one from the probed ports; the data modem is dropped.
    ASSERT_EQ(provider.deviceCount(), 2);
    EXPECT_EQ(provider.device(0)->name(), "Voice modem on /dev/ttyACM7");
    EXPECT_EQ(provider.device(1)->name(), "Emulated plain voice modem on " + voice.port());
    // A listed port that does not exist shows its error only when it is opened.
    EXPECT_EQ(provider.device(0)->open({}), kModemErrPortGone);
}
