/*
 * Runs PlayList and RingCadence on a virtual clock, with a fake player that turns the length of
 * each WAV file into a scheduled end. The list opens and starts files on the player, and the
 * player's end-of-file callback moves the list on, to the next file, another round or the silence.
 * The tests advance the clock and then compare which files were started and how often the list
 * reported that it was done.
 */
#include "platform/VirtualClock.h"
#include "platform/WavFile.h"
#include "platform/sip/PlayList.h"
#include "platform/sip/RingCadence.h"
#include "platform/sip/WavTools.h"

#include "support/TempFolder.h"

#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform::sip;
using platform::VirtualClock;

namespace {

// The call's player: each open file "plays" for its length in virtual time.
class FakePlayer final : public InCallPlayer {
public:
    explicit FakePlayer(VirtualClock& clock) : m_clock(clock) {}
    bool open(const QString& path) override
    {
        // Only existence is checked here, so refusing unplayable content is left to the list.
        if (!QFileInfo::exists(path))
            return false;
        m_open = path;
        return true;
    }
    bool start() override
    {
        // The length comes from the file's own header, so whatever the list starts has to be a
        // real WAV file.
        const qint64 ms = wavInfo(m_open).durationMs();
        played << QFileInfo(m_open).fileName();
        paths << m_open;
        m_file = m_open;
        m_ms = ms;
        schedulePass();
        return true;
    }
    // A player that can repeat a file by itself goes round with no end of file until told otherwise.
    bool setRepeat(bool repeat) override
    {
        // False tells the list that it has to start the file again itself for each round.
        if (!canRepeat)
            return false;
        repeating = repeat;
        return true;
    }
    void close() override
    {
        // Without this, the end of a closed file could still come due and be reported.
        if (m_task)
            m_clock.cancel(m_task);
        m_task = 0;
        m_open.clear();
    }
    QStringList played;
    QStringList paths;
    bool canRepeat = false;
    bool repeating = false;
    int passes = 0;

private:
    void schedulePass()
    {
        m_task = m_clock.schedule(m_ms, [this] {
            // Cleared before the callback, which may start another file; clearing it afterwards
            // would wipe the new task's id, and close() could no longer cancel it.
            m_task = 0;
            // open() leaves a pending task alone, so an end that comes due after another file was
            // opened but not yet started is dropped.
            if (m_open != m_file)
                return;
            ++passes;
            // Looked at only when a pass ends, so turning repeat off lets the current pass finish.
            if (repeating)
                schedulePass();
            else if (onEndOfFile)
                onEndOfFile();
        });
    }

    VirtualClock& m_clock;
    QString m_open;
    QString m_file;
    qint64 m_ms = 0;
    platform::TaskId m_task = 0;
};

// The order of the members matters: the list is destroyed before the player it may still be
// attached to, and both go before the clock they use.
struct PlayListTest : ::testing::Test {
    VirtualClock clock;
    TempFolder dir;
    int done = 0;
    FakePlayer player{clock};
    PlayList list{clock, [this] { ++done; }};

    QString sound(const QString& name, int ms)
    {
        platform::PcmSound s;
        // Line sound has 8 samples per millisecond, so 1000 ms gives 8000 samples.
        s.samples.assign(size_t(8 * ms), 1000);
        platform::WavFile::write(dir.file(name), s);
        return dir.file(name);
    }
    // Leaves out the filler silence, so tests can compare only what they loaded.
    QStringList prompts() const
    {
        QStringList out;
        for (const QString& p : player.played)
            if (!p.startsWith(QLatin1String("silence")))
                out << p;
        return out;
    }
};

} // namespace

TEST_F(PlayListTest, PlaysInOrderThenKeepsTheCallAliveWithSilence)
{
    list.attach(&player);
    ASSERT_EQ(player.played, QStringList{QStringLiteral("silence.wav")}) << "silence until something plays";
    ASSERT_TRUE(list.load({sound("a.wav", 1000), sound("b.wav", 500)}));
    ASSERT_TRUE(list.play());
    // The two files last 1500 ms together: at 1400 ms the list is still busy, and at 1600 ms it
    // has ended.
    platform::waitMs(clock, 1400);
    EXPECT_TRUE(list.playing());
    EXPECT_EQ(done, 0);
    platform::waitMs(clock, 200);
    EXPECT_FALSE(list.playing());
    EXPECT_EQ(done, 1);
    // Heard as one stream, with no gap between the files.
    ASSERT_EQ(prompts(), (QStringList{"joined-1.wav"}));
    EXPECT_EQ(list.durations(), (QList<qint64>{1000, 500}));
    player.played.clear();
    platform::waitMs(clock, 2500);
    EXPECT_GE(player.played.count(QStringLiteral("silence.wav")), 2) << "silence loops while nothing plays";
    EXPECT_EQ(done, 1);
}

TEST_F(PlayListTest, LoopsUntilStoppedAndAStopRaisesNoDone)
{
    list.attach(&player);
    ASSERT_TRUE(list.load({sound("wait.wav", 1000)}));
    list.setLoop(true);
    list.play();
    platform::waitMs(clock, 3500);
    // This player cannot repeat, so the file is started afresh at 0, 1000, 2000 and 3000 ms.
    EXPECT_EQ(prompts().size(), 4);
    EXPECT_TRUE(list.playing());
    list.stop();
    EXPECT_FALSE(list.playing());
    platform::waitMs(clock, 2000);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(prompts().size(), 4);
}

TEST_F(PlayListTest, APlayerThatRepeatsLoopsTheJoinedListWithoutReopeningItAndEndsThePassWhenTheLoopIsOff)
{
    player.canRepeat = true;
    list.attach(&player);
    ASSERT_TRUE(list.load({sound("a.wav", 600), sound("b.wav", 400)}));
    list.setLoop(true);
    player.passes = 0;
    list.play();
    platform::waitMs(clock, 3500);
    EXPECT_EQ(prompts(), QStringList{"joined-1.wav"}) << "opened once: no gap where the list goes round";
    // Joined, the list lasts 1000 ms, so 3500 ms hold three full passes and half of a fourth.
    EXPECT_EQ(player.passes, 3);
    EXPECT_EQ(done, 0);
    list.setLoop(false); // the pass under way plays to its end, then the list is done
    // The fourth pass ends at 4000 ms: at 3900 ms nothing may be reported yet, and at 4100 ms it
    // must have been.
    platform::waitMs(clock, 400);
    EXPECT_EQ(done, 0);
    platform::waitMs(clock, 200);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(list.playing());
    EXPECT_EQ(prompts(), QStringList{"joined-1.wav"});
    EXPECT_TRUE(player.repeating) << "the silence after it repeats by itself too";
    EXPECT_EQ(player.played.last(), QStringLiteral("silence.wav"));
}

TEST_F(PlayListTest, RefusesAListWithAMissingOrUnplayableFileAndKeepsTheOldOne)
{
    const QString good = sound("good.wav", 300);
    ASSERT_TRUE(list.load({good}));
    EXPECT_FALSE(list.load({good, dir.file("missing.wav")}));
    EXPECT_FALSE(list.load({dir.write("text.wav", "hello")}));
    EXPECT_FALSE(list.load({}));
    list.attach(&player);
    list.play();
    platform::waitMs(clock, 400);
    // Each refused load left the first list in place. A list of one file is played under its own
    // name, without joining.
    EXPECT_EQ(prompts(), QStringList{"good.wav"});
}

TEST_F(PlayListTest, ConvertsAFileThatIsNotPcm16OncePerVersion)
{
    // 8-bit PCM: the stack would play it as noise.
    QByteArray wav("RIFF");
    const QByteArray body = QByteArray::fromHex("57415645666d74201000000001000100401f0000401f000001000800") + "data";
    QByteArray samples(800, char(200));
    // Four bytes hold the place of the RIFF size, which is filled in once the whole length is
    // known.
    wav += QByteArray(4, '\0') + body;
    char size[4];
    qToLittleEndian(quint32(samples.size()), size);
    wav += QByteArray(size, 4) + samples;
    // The RIFF size leaves out its own first 8 bytes: 844 bytes in all give 836.
    qToLittleEndian(quint32(wav.size() - 8), wav.data() + 4);
    const QString eight = dir.write("eight.wav", wav);
    list.attach(&player);
    ASSERT_TRUE(list.load({eight}));
    ASSERT_TRUE(list.load({eight, eight}));
    list.play();
    platform::waitMs(clock, 300);
    EXPECT_EQ(prompts(), QStringList{"joined-1.wav"});
    EXPECT_TRUE(wavInfo(dir.file("eight.wav")).valid);
}

TEST_F(PlayListTest, AListOfOneFormatIsJoinedSampleForSampleAndOfOthersPlaysFileByFile)
{
    list.attach(&player);
    platform::PcmSound a, b;
    a.samples = {1, 2, 3};
    b.samples = {-4, 5};
    platform::WavFile::write(dir.file("a.wav"), a);
    platform::WavFile::write(dir.file("b.wav"), b);
    ASSERT_TRUE(list.load({dir.file("a.wav"), dir.file("b.wav"), dir.file("a.wav")}));
    list.play();
    // Eight samples last one millisecond, so a short wait is enough.
    platform::waitMs(clock, 10);
    ASSERT_EQ(prompts(), QStringList{"joined-1.wav"});
    // Names and paths are appended together in start(), so the index of a name also finds its
    // path.
    const auto heard = platform::WavFile::readAsLineSound(player.paths.at(player.played.indexOf("joined-1.wav")));
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->samples, (std::vector<int16_t>{1, 2, 3, -4, 5, 1, 2, 3}));
    // The same list again is not written again.
    ASSERT_TRUE(list.load({dir.file("a.wav"), dir.file("b.wav"), dir.file("a.wav")}));
    list.play();
    platform::waitMs(clock, 10);
    // The same name twice, not a "joined-2.wav", shows that the joined file was used again.
    EXPECT_EQ(prompts(), (QStringList{"joined-1.wav", "joined-1.wav"}));

    // A file of another rate keeps the list apart.
    QByteArray wav = QByteArray::fromHex("52494646" "28000000" "57415645666d7420100000000100010022560000" "44ac0000"
                                         "02001000" "64617461" "04000000" "01000200");
    const QString other = dir.write("22k.wav", wav);
    player.played.clear();
    ASSERT_TRUE(list.load({dir.file("a.wav"), other}));
    list.play();
    platform::waitMs(clock, 50);
    EXPECT_EQ(prompts(), (QStringList{"a.wav", "22k.wav"}));
}

TEST_F(PlayListTest, StartsPlayingWhenTheCallAudioArrivesAndStopsQuietlyWhenTheCallEnds)
{
    ASSERT_TRUE(list.load({sound("a.wav", 1000)}));
    // With no player attached yet, the request is remembered, and attach() starts the file at
    // once.
    list.play();
    list.attach(&player);
    EXPECT_EQ(prompts(), QStringList{"a.wav"});
    list.detach();
    EXPECT_FALSE(list.playing());
    platform::waitMs(clock, 2000);
    EXPECT_EQ(done, 0);
}

TEST(SipRingCadence, RingsAtOnceThenEveryPeriodUntilStopped)
{
    VirtualClock clock;
    std::vector<std::pair<int, qint64>> rings;
    RingCadence cadence(clock, [&](int n) { rings.emplace_back(n, clock.elapsedMs()); });
    cadence.start();
    platform::waitMs(clock, 7000);
    // The next ring would be due at 9000 ms, inside the wait that follows, so a stop that failed
    // would show.
    cadence.stop();
    platform::waitMs(clock, 5000);
    const std::vector<std::pair<int, qint64>> expected{{1, 0}, {2, 3000}, {3, 6000}};
    EXPECT_EQ(rings, expected);
    rings.clear();
    cadence.start();
    EXPECT_EQ(rings.front().first, 1) << "every call counts from 1";
}

TEST(SipRingCadence, AnAnswerInsideARingStopsTheRinging)
{
    VirtualClock clock;
    int count = 0;
    // The callback needs the cadence before it has been constructed, so it goes through this
    // pointer, which must be set before start().
    RingCadence* self = nullptr;
    RingCadence cadence(clock, [&](int n) {
        count = n;
        // Stops the cadence from inside its own callback. Without the stop, rings at 0, 3000, 6000
        // and 9000 ms would bring the count to 4.
        if (n == 2)
            self->stop();
    });
    self = &cadence;
    cadence.start();
    platform::waitMs(clock, 10000);
    EXPECT_EQ(count, 2);
}
