/*
 * Checks the message format between the program and its SIP child process, then the supervision of
 * that process by SipLineProcess. The line gets its children from a factory that returns fakes,
 * and these queue their messages and their death on a virtual clock, so nothing reaches the line
 * until the clock advances. All children of a test share one World, which holds the switches for
 * failures and records what was started and sent. The tests break a child in some way and look at
 * the events, the restarts and the log.
 */
#include "platform/sip/ChildProtocol.h"
#include "platform/sip/SipLineProcess.h"
#include "platform/sip/WavTools.h"
#include "platform/VirtualClock.h"
#include "platform/WavFile.h"

#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::sip;

// ---- the local protocol ----

TEST(SipChildProtocol, MessagesGoThroughWholeAndBrokenOnesAreRefused)
{
    // Covers the awkward shapes: no fields at all, empty fields, the largest field count, and
    // bytes such as zero and line breaks. The field with a zero inside gives its length of 6, or
    // it would be cut after the "a".
    const QList<ChildMessage> table{
        {"ping", {"7"}},
        {"offering", {"5551234", "Alice \xc3\xa9", "0", "0"}},
        {"offering", {"", QByteArray("a\0b\r\n\x1f", 6), "1", "1"}}, // what a From display name may carry
        {"load", QList<QByteArray>(protocol::kMaxFields, QByteArray(100, 'p'))},
        {"closed"},
    };
    for (const ChildMessage& m : table) {
        const QByteArray wire = protocol::encode(m);
        ASSERT_FALSE(wire.isEmpty()) << m.verb.constData();
        EXPECT_EQ(protocol::decode(wire), m) << m.verb.constData();
        // Cut anywhere, or with a stray byte after it: refused, never half read.
        for (qsizetype cut = 0; cut < wire.size(); ++cut)
            EXPECT_FALSE(protocol::decode(wire.left(cut))) << m.verb.constData() << " cut at " << cut;
        EXPECT_FALSE(protocol::decode(wire + 'x')) << m.verb.constData();
    }
    // Bounds: a field, a verb or a field count too large is neither sent nor read.
    EXPECT_TRUE(protocol::encode({"load", {QByteArray(protocol::kMaxField + 1, 'x')}}).isEmpty());
    EXPECT_TRUE(protocol::encode({"load", QList<QByteArray>(protocol::kMaxFields + 1, "x")}).isEmpty());
    EXPECT_TRUE(protocol::encode({QByteArray(protocol::kMaxVerb + 1, 'v')}).isEmpty());
    // Put together by hand because encode() refuses such a field: a verb length of 4, "ping", one
    // field and then the field length 0xffff. All the announced bytes are really there, so only
    // the bound can make decode() refuse it.
    QByteArray oversized("\x00\x04ping\x00\x01", 8);
    oversized += char(0xff);
    oversized += char(0xff);
    oversized += QByteArray(0xffff, 'x');
    EXPECT_FALSE(protocol::decode(oversized));
    EXPECT_FALSE(protocol::decode(QByteArray()));
    EXPECT_FALSE(protocol::decode(QByteArray("\x00\x00", 2))) << "an empty verb";
    // Text of the network is cut to its bound between characters.
    EXPECT_EQ(protocol::bounded(QString(300, QChar(0xe9)), 255).size(), 254);
    // An é takes two bytes in UTF-8, so a bound of 255 holds 127 whole ones, or 254 bytes; a short
    // text passes unchanged under the default bound.
    EXPECT_EQ(protocol::bounded(QStringLiteral("short")), "short");
}

// ---- supervision of the SIP process, on virtual time ----

namespace {

// A child that answers as the real one does, dies or hangs when told to.
class FakeChild final : public SipChild {
public:
    // Outlives the single children, since the line asks for a new one at each start; settings made
    // here therefore also apply to the replacement.
    struct World {
        int started = 0;
        bool startFails = false;
        bool dieOnOpen = false;
        int registration = 0; // the registrar's first answer: 0 taken, else the reason refused
        QString workFolder;
        QList<QByteArray> sent;
        // The child started last, not owned here; null once that child has been destroyed.
        FakeChild* current = nullptr;
    };
    FakeChild(platform::VirtualClock& clock, World& world) : m_clock(clock), m_world(world) {}
    ~FakeChild() override
    {
        // A replacement may already be registered, and the old child's destructor must not wipe it
        // out.
        if (m_world.current == this)
            m_world.current = nullptr;
    }

    bool start() override
    {
        // Counted before the failure check, so a start that fails counts as an attempt too.
        ++m_world.started;
        if (m_world.startFails)
            return false;
        m_world.current = this;
        return true;
    }
    void kill() override { die(QStringLiteral("signal 9 (Killed)")); }
    bool send(const ChildMessage& m) override
    {
        m_world.sent << m.verb;
        // The fields are echoed so that the pong matches its ping. Being queued by tell(), the
        // answer never arrives inside send() itself.
        if (m.verb == "ping" && !hung)
            tell({"pong", m.fields});
        return !m_dead;
    }
    std::optional<ChildMessage> request(const ChildMessage& m, const QByteArray& reply, int) override
    {
        m_world.sent << m.verb;
        // Returns nothing at once, without waiting, where a real request would get no answer.
        if (m_dead || hung)
            return std::nullopt;
        if (m.verb == "open") {
            // Kept so that a test can put a recording where the line will look for it after a
            // death.
            m_world.workFolder = m.text(10);
            if (m_world.dieOnOpen) {
                // Dies before answering, so the line sees the open fail and is told of the death
                // later, through the clock.
                die(QStringLiteral("signal 11 (Segmentation fault)"));
                return std::nullopt;
            }
            tell({"state", {"1", "0", "0"}});
        }
        // The answer is chosen by the reply the line waits for, not by the verb it sent.
        if (reply == "opened")
            return ChildMessage("opened", {"0"});
        if (reply == "registration")
            return ChildMessage("registration", {QByteArray::number(m_world.registration)});
        return ChildMessage(reply, {"1", "1"}); // done; the recording is that of call 1
    }

    // What the stack in the child would report.
    void tell(const ChildMessage& m)
    {
        // The child may be destroyed before this runs, so the weak pointer is tested before any
        // member is touched. m_dead is read at delivery, which drops messages still queued when
        // the child died.
        m_clock.schedule(0, [this, m, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired() && !m_dead && onMessage)
                onMessage(m);
        });
    }
    void die(const QString& how)
    {
        // Only the first death is reported, for instance when a child that has died is then killed
        // as well.
        if (m_dead)
            return;
        // Set at once, so sends and requests already fail while the news of the death is still on
        // its way.
        m_dead = true;
        m_clock.schedule(0, [this, how, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired() && onGone)
                onGone(how);
        });
    }
    bool hung = false; // answers nothing, not even the heartbeat

private:
    platform::VirtualClock& m_clock;
    World& m_world;
    bool m_dead = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

struct Seen {
    QStringList events;
};

class SipProcessSupervision : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is a plain function for the whole process, so it can capture nothing, and
        // the log has to be static. It keeps only warnings that mention the SIP process.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && text.contains("SIP process"))
                s_log << text;
        });
        s_log.clear();
        SipLine::Events e;
        e.offering = [this] { seen << "offering"; };
        e.connected = [this] { seen << "connected"; };
        // Records the state the line shows during the callback itself: call, playback and
        // recording must already be cleared by then.
        e.disconnected = [this] {
            seen << QStringLiteral("disconnected active=%1 playing=%2 recording=%3")
                        .arg(line->callActive())
                        .arg(line->playing())
                        .arg(line->recording());
        };
        e.playDone = [this] { seen << "done"; };
        SipLineSettings settings;
        settings.name = "SIP line, direct calls on port 5070";
        settings.port = 5070;
        // Called for each start, so every restart gets a fresh child tied to the same clock and
        // world.
        line = std::make_unique<SipLineProcess>(clock, settings, e, [this] {
            return std::make_unique<FakeChild>(clock, world);
        });
    }
    void TearDown() override { qInstallMessageHandler(nullptr); }

    // A call offered, answered and up, as the child reports it.
    void callUp()
    {
        // Reports from the child wait on the clock, so each one needs an advance before the line
        // can react; answer() is valid only once the offer has arrived.
        world.current->tell({"offering", {"5551234", "Alice Caller", "0", "0"}});
        clock.advance(10);
        ASSERT_TRUE(line->answer());
        world.current->tell({"connected"});
        clock.advance(10);
        ASSERT_TRUE(line->callConnected());
    }

    // Clock and world are declared before the line, so they still exist when the line destroys its
    // child.
    platform::VirtualClock clock;
    FakeChild::World world;
    QStringList seen;
    std::unique_ptr<SipLineProcess> line;
    static inline QStringList s_log;
};

} // namespace

TEST_F(SipProcessSupervision, AChildThatDiesInACallEndsItAsAHangUpAndTheLineComesBack)
{
    // stage: what the call was doing when its process died
    for (const char* stage : {"offered", "talking", "playing", "recording", "recording, before its header"}) {
        SCOPED_TRACE(stage);
        // GoogleTest runs SetUp() once per test, so each stage calls it again for a fresh line and
        // an empty log.
        SetUp();
        ASSERT_TRUE(line->open());
        ASSERT_TRUE(line->isOpen());
        TempFolder messages;
        const QString target = messages.path() + "/1-1-5551234.wav";
        if (QByteArray(stage) == "offered") {
            world.current->tell({"offering", {"5551234", "Alice Caller", "0", "0"}});
            clock.advance(10);
        } else {
            callUp();
        }
        if (QByteArray(stage) == "playing") {
            ASSERT_TRUE(line->load({"a.wav"}));
            ASSERT_TRUE(line->play());
        }
        const bool recording = QByteArray(stage).startsWith("recording");
        if (recording) {
            ASSERT_TRUE(line->startRecording(target));
            // What the child had written so far: 1 s of sound after a header whose sizes say nothing
            // yet, or (killed the instant the file was made) the bare sound.
            QByteArray written(16000, '\x11');
            if (QByteArray(stage) == "recording") {
                written = platform::WavFile::encode(platform::PcmSound{std::vector<int16_t>(8000, 0x1111)});
                // Offsets 4 and 40 hold the RIFF size and the data size in the 44-byte header;
                // zeros there look like a recording that was never finished.
                written.replace(4, 4, QByteArray(4, '\0'));
                written.replace(40, 4, QByteArray(4, '\0'));
            }
            // Named for call 1, the number the fake child gives in its reply.
            QFile f(callRecordingIn(world.workFolder, 1));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(written);
        }
        seen.clear();
        world.current->die("signal 11 (Segmentation fault)");
        clock.advance(10);
        // Exactly one event, the same as for an ordinary hang-up, whatever the call was doing.
        EXPECT_EQ(seen, QStringList{"disconnected active=0 playing=0 recording=0"});
        EXPECT_FALSE(line->isOpen()) << "the lamp shows the fault while the line is down";
        if (recording) {
            EXPECT_TRUE(QFileInfo::exists(target)) << "the message so far is kept";
            const auto sound = platform::WavFile::readAsLineSound(target);
            ASSERT_TRUE(sound);
            // Both kinds of leftover must give the same 8000 samples: the bare bytes 0x11 0x11
            // read as 0x1111 too.
            EXPECT_EQ(sound->samples, std::vector<int16_t>(8000, 0x1111));
        }
        clock.advance(1000);
        EXPECT_EQ(world.started, 2) << "started again within a second";
        EXPECT_TRUE(line->isOpen());
        EXPECT_EQ(s_log.size(), 1) << s_log.join('\n').toStdString();
        EXPECT_TRUE(s_log.value(0).contains("signal 11"));
        // The next caller is taken as usual.
        seen.clear();
        callUp();
        EXPECT_EQ(seen, (QStringList{"offering", "connected"}));
        // The child's destructor touches the world, so the line goes first. Emptying the world
        // then sets the start count back to 0, which the check for 2 relies on in the next stage.
        line.reset();
        world = {};
    }
}

TEST_F(SipProcessSupervision, AChildThatKeepsDyingIsStartedAgainLessAndLessOftenAndLoggedOnce)
{
    ASSERT_TRUE(line->open());
    // Set only after the first open has worked, so it is the replacements that fail.
    world.dieOnOpen = true;
    world.current->die("signal 11 (Segmentation fault)");
    // Start times of the children after the first, relative to the death.
    QList<qint64> restarts;
    int started = world.started;
    // Looks every 50 ms, so a restart is noted at most 50 ms late.
    for (qint64 t = 0; t < 120000; t += 50) {
        clock.advance(50);
        if (world.started != started) {
            restarts << clock.elapsedMs();
            started = world.started;
        }
    }
    QList<qint64> gaps;
    // Rounds down to whole seconds to drop the sampling delay: a gap seen as 2050 ms counts as
    // 2000.
    for (int i = 1; i < restarts.size(); ++i)
        gaps << (restarts[i] - restarts[i - 1] + 25) / 1000 * 1000;
    ASSERT_GE(restarts.size(), 7);
    EXPECT_LE(restarts[0], 1000);
    // Each pause doubles until the limit: after 16 s comes 30 s, not 32. Six gaps need seven
    // restarts, which take about 62 of the 120 seconds.
    EXPECT_EQ(gaps.mid(0, 6), (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000}));
    EXPECT_FALSE(line->isOpen());
    EXPECT_EQ(s_log.size(), 1) << "one fault, one line in the log";

    // Once a child runs again, the line is back and a later fault is logged again.
    world.dieOnOpen = false;
    // Longer than the longest pause of 30 s, so at least one new attempt falls inside it.
    clock.advance(31000);
    EXPECT_TRUE(line->isOpen());
    clock.advance(SipLineProcess::kRanWellMs); // it has run well: the back-off starts over
    world.current->die("exit status 1");
    // A restart within one second shows that the back-off did start over; at its limit the pause
    // would be 30 s.
    clock.advance(1000);
    EXPECT_TRUE(line->isOpen());
    EXPECT_EQ(s_log.size(), 2);
}

TEST_F(SipProcessSupervision, AHungChildIsEndedAfterTwoSecondsOfSilenceAndReplaced)
{
    ASSERT_TRUE(line->open());
    callUp();
    seen.clear();
    world.current->hung = true;
    // Missing answers for 1.5 s must not end the call yet; by 3 s the limit has passed and the
    // child has been replaced or is about to be.
    clock.advance(1500);
    EXPECT_EQ(world.started, 1);
    EXPECT_TRUE(seen.isEmpty());
    clock.advance(1500);
    EXPECT_EQ(seen, QStringList{"disconnected active=0 playing=0 recording=0"});
    clock.advance(1000);
    EXPECT_EQ(world.started, 2);
    EXPECT_TRUE(line->isOpen());
    EXPECT_TRUE(s_log.value(0).contains("stopped answering")) << s_log.join('\n').toStdString();
}

TEST_F(SipProcessSupervision, AClosedLineLetsItsChildGoAndIsNotStartedAgain)
{
    ASSERT_TRUE(line->open());
    line->close();
    EXPECT_TRUE(world.sent.contains("quit"));
    // The line has to keep its child until the exit is reported, or world.current would be null
    // here. An exit that follows a close is expected, so it brings neither a restart nor a log
    // line.
    world.current->die("exit status 0");
    // Twice the longest restart pause, so even a late restart would be seen.
    clock.advance(60000);
    EXPECT_EQ(world.started, 1);
    EXPECT_TRUE(s_log.isEmpty());
    EXPECT_FALSE(line->isOpen());
}

TEST_F(SipProcessSupervision, AnAccountLineOpensOnlyWhenItsRegistrarTakesIt)
{
    SipLineSettings account;
    account.name = "SIP account Home";
    account.account = SipAccount{"sip:620@router.lan", {}, "620", "router.lan", "00"};
    // reason the registrar gives -> what open() and lastError() read
    for (const auto& [reason, opens] : {std::pair{0, true}, {int(EngineError::RegistrarRefused), false},
                                        {int(EngineError::RegistrarUnreachable), false}}) {
        // The line of the previous round is gone by now, so the world can be emptied; the
        // registrar's answer must be set after that, or it would be lost.
        world = {};
        world.registration = reason;
        SipLineProcess line2(clock, account, {}, [this] { return std::make_unique<FakeChild>(clock, world); });
        // The child itself opens in each round, so only the registrar's answer decides whether
        // open() succeeds.
        EXPECT_EQ(line2.open(), opens) << reason;
        EXPECT_EQ(line2.isOpen(), opens) << reason;
        EXPECT_EQ(line2.registered(), opens) << reason;
        EXPECT_EQ(line2.lastError(), reason);
    }
}
