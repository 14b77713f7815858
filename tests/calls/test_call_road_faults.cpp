// Calls that leave the happy path: callers who hang up, press other keys, or send odd caller ID,
// and program folders with awkward names. On virtual time over the shipped records.
#include "RoadFixture.h"
#include "platform/character/SpeechText.h"

#include <QRegularExpression>

#include <random>

using platform::line::CallerId;
using CallState = platform::line::SimulatedLine::CallState;

namespace {

// A withheld caller keys 0123#, waits through a 3-second transfer, presses 1 and talks; the
// caller hangs up delayMs after the line action that opens the stage under test.
struct HangUpCase {
    const char* stage;
    const char* opensWith; // a line action, matched at its start
    int delayMs;
};

} // namespace

TEST_F(RoadFixture, AHangUpInAnyStageEndsTheCallAndTheNextCallerIsAnsweredOnTime)
{
    settings.set(settings::keys::transfer, "3");
    std::function<void(const QString&)> onAction;
    line.addActionObserver([&](const QString& a) {
        if (onAction)
            onAction(a);
    });
    const HangUpCase cases[] = {
        {"greeting", "play goodmorning.wav", 300},
        {"number prompt", "play askfornumber.wav", 500},
        {"number entry", "play askfornumber.wav", 3500}, // after "01", before the rest
        {"read-back", "play from.wav", 300},
        {"transfer", "play pleasewait.wav", 1000},
        {"nobody-available prompt", "play nobodyavailable.wav", 500},
        {"press-1 window", "play nobodyavailable.wav", 2500},
        {"leave-a-message prompt", "play leavemessage.wav", 500},
        {"recording", "recording ", 2000},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.stage);
        for (const QString& m : messages())
            QFile::remove(folder + "/" + m);
        const int answersBefore = answers();
        const qint64 start = clock.elapsedMs();
        // The first caller's own steps do nothing once that call is over.
        auto firstCall = std::make_shared<bool>(true);
        qint64 hungUpAt = -1;
        bool triggered = false;
        auto key = [&](qint64 atMs, const QString& keys) {
            for (int i = 0; i < keys.size(); ++i)
                clock.schedule(start + answerMs + atMs + 300 * i - clock.elapsedMs(), [this, firstCall, k = keys[i]] {
                    if (*firstCall)
                        line.pressKey(k);
                });
        };
        key(3500, "01");
        key(4600, "23#");
        key(12'500, "1");
        clock.schedule(start + answerMs + 12'800 - clock.elapsedMs(), [this, firstCall] {
            if (*firstCall)
                line.talk(toneSound(8000, 500));
        });
        onAction = [&](const QString& a) {
            if (triggered || !*firstCall || !a.startsWith(QLatin1String(c.opensWith)))
                return;
            triggered = true;
            clock.schedule(c.delayMs, [&] {
                hungUpAt = clock.elapsedMs();
                line.callerHangsUp();
            });
        };
        line.offerCall();
        for (int i = 1; i <= 2; ++i) {
            line.ring();
            if (i == 1)
                line.deliverCallerId(withheld());
            clock.advance(3000);
        }
        while (hungUpAt < 0 && clock.elapsedMs() < start + 120'000)
            clock.advance(100);
        ASSERT_GE(hungUpAt, 0) << "the stage was never reached";
        clock.advance(2000);
        EXPECT_FALSE(state().incall) << "standby within 2 s of the hang-up";
        EXPECT_EQ(state().callstage, 0);
        EXPECT_TRUE(line.isOpen());
        *firstCall = false;
        onAction = nullptr;

        // The next caller: nothing is played while it rings, and it is answered on ring 2.
        const qsizetype playedBefore = line.playedFiles().size();
        line.offerCall();
        line.ring();
        line.deliverCallerId(withheld());
        clock.advance(3000);
        EXPECT_EQ(line.playedFiles().size(), playedBefore);
        EXPECT_EQ(answers(), answersBefore + 1);
        line.ring();
        clock.advance(1000);
        EXPECT_EQ(answers(), answersBefore + 2);
        ASSERT_GT(line.playedFiles().size(), playedBefore);
        EXPECT_EQ(played(playedBefore).first(), "goodmorning.wav");
        line.callerHangsUp();
        clock.advance(3000);
        EXPECT_FALSE(state().incall);

        if (QLatin1String(c.stage) == QLatin1String("recording")) {
            // The message up to the hang-up is kept whole, and its hold released.
            ASSERT_EQ(messages(), QStringList{"1-1-0123.wav"});
            auto msg = platform::WavFile::readFormat(folder + "/1-1-0123.wav");
            ASSERT_TRUE(msg);
            EXPECT_NEAR(double(msg->durationMs()), 2000, 100);
            ASSERT_FALSE(records->released.isEmpty());
            EXPECT_EQ(records->released.last(), records->reserved.last());
        } else {
            EXPECT_TRUE(messages().isEmpty());
        }
    }
}

// A key other than 1, # or * during the transfer is collected, the please-wait prompt resumes and
// the count runs on to the message stage as if no key had come.
TEST_F(RoadFixture, AWrongKeyDuringTheTransferResumesThePromptAndKeepsTheCount)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "8");
    qint64 transferAt = -1, nobodyAt = -1, keyAt5 = -1;
    int pleaseWaits = 0;
    line.addActionObserver([&](const QString& a) {
        if (a == "play pleasewait.wav" && ++pleaseWaits == 1)
            transferAt = clock.elapsedMs();
        if (a == "play nobodyavailable.wav" && nobodyAt < 0)
            nobodyAt = clock.elapsedMs();
    });
    line.addActionObserver([&](const QString& a) {
        if (a == "play pleasewait.wav" && pleaseWaits == 1)
            clock.schedule(2200, [&] {
                keyAt5 = clock.elapsedMs();
                line.pressKey('5');
            });
    });
    call(CallerId{"0123456", "John Smith", false, false});
    ASSERT_GE(transferAt, 0);
    ASSERT_GE(keyAt5, 0);
    ASSERT_GE(nobodyAt, 0) << "the transfer must go on to the message stage";
    EXPECT_LE(nobodyAt - transferAt, 8500);
    EXPECT_GE(nobodyAt - transferAt, 7000);
    const qint64 resumedAt = firstActionAt("play pleasewait.wav", keyAt5 - 1);
    EXPECT_GE(resumedAt, keyAt5);
    EXPECT_LE(resumedAt - keyAt5, 100) << "the prompt resumes";
    EXPECT_TRUE(std::any_of(pickupCaptions.begin(), pickupCaptions.end(),
                            [](const QString& c) { return c.startsWith("01234565 - "); }));
    EXPECT_EQ(line.callState(), CallState::None);
}

// A key during either read-back stops it and the call goes on, to the transfer here.
TEST_F(RoadFixture, AKeyDuringAReadBackLetsTheCallGoOn)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "2");
    struct Case {
        const char* readBack;
        std::optional<CallerId> id;
        QString keys; // keyed from 4 s on
    };
    const Case cases[] = {
        {"caller-ID number", CallerId{"0123456", "John Smith", false, false}, ""},
        {"keyed number", withheld(), "0123#"},
    };
    bool keyed = false;
    line.addActionObserver([&](const QString& a) {
        if (a == "play 1.wav" && !keyed) {
            keyed = true;
            line.pressKey('9');
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readBack);
        const qsizetype from = line.playedFiles().size();
        keyed = false;
        answerMs = 3300 + clock.elapsedMs();
        if (!c.keys.isEmpty())
            keyAt(4, c.keys);
        call(c.id);
        answerMs = 3300;
        EXPECT_TRUE(keyed);
        const QStringList p = played(from);
        EXPECT_TRUE(p.contains("pleasewait.wav")) << p.join(",").toStdString();
        EXPECT_TRUE(p.contains("nobodyavailable.wav")) << p.join(",").toStdString();
        EXPECT_FALSE(p.contains("2.wav")) << "the read-back stopped at the key";
    }
}

TEST_F(RoadFixture, CallerTextIsSpokenAsWordsAndShownAsPlainText)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "3");
    QString shownFormat;
    clock.schedule(answerMs + 3500, [&] {
        if (road->callerWaitingWindow())
            shownFormat = road->callerWaitingWindow()->numberLabel->textFormat() == Qt::PlainText ? "plain" : "rich";
    });
    call(CallerId{"<b>0123</b>", "\\Vol=0\\Eve \\Spd=50\\", false, false});
    ASSERT_FALSE(sayer.said.empty());
    const auto spoken = platform::SpeechText::parse(sayer.said.front());
    EXPECT_EQ(spoken.volume, platform::SpeechText::kFullVolume);
    EXPECT_EQ(spoken.display, ", \\Vol=0\\Eve \\Spd=50\\");
    EXPECT_EQ(shownFormat, "plain");
    ASSERT_FALSE(pickupCaptions.empty());
    EXPECT_TRUE(pickupCaptions.front().startsWith("<b>0123</b>"));
}

namespace {
struct CommaFolderRoad : RoadFixture {
    CommaFolderRoad() : RoadFixture("Orvanto, Home") {}
};
} // namespace

// A program folder and a chosen greeting whose paths hold "," play, and the message is stored.
TEST_F(CommaFolderRoad, PromptsPlayAndTheMessageIsStored)
{
    QDir().mkpath(tmp.file("my, sounds"));
    const QString greeting = writeTone(tmp.file("my, sounds/hello, caller.wav"), 800);
    settings.setAudio(settings::keys::morning, greeting);
    settings.set(settings::keys::transfer, "2");
    keyAt(4, "0123#");
    keyAt(12, "1");
    clock.schedule(answerMs + 16'000, [this] { line.talk(toneSound(2000, 600)); });
    call(withheld());
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown().front().text.toStdString();
    const QStringList p = played();
    ASSERT_GE(p.size(), 8) << p.join("|").toStdString();
    EXPECT_EQ(p.mid(0, 3), (QStringList{"hello, caller.wav", "askfornumber.wav", "from.wav"}));
    EXPECT_TRUE(p.contains("leavemessage.wav"));
    EXPECT_EQ(line.playedFiles().first(), greeting);
    ASSERT_EQ(messages(), QStringList{"1-1-0123.wav"});
    EXPECT_GT(platform::WavFile::readFormat(folder + "/1-1-0123.wav")->durationMs(), 1000);
}

// Caller numbers that a file name cannot hold as they are: the message is still stored, and
// playing it shows the caller. (A key during the long read-back takes the caller on at once.)
TEST_F(RoadFixture, AMessageFromAnOddCallerNumberIsStoredAndPlaysBack)
{
    settings.set(settings::keys::allcalls, "True");
    const QString cases[] = {"01.23.45", QString("0123456789").repeated(30)};
    for (const QString& number : cases) {
        SCOPED_TRACE(number.left(20).toStdString());
        for (const QString& m : QDir(folder).entryList({"*-*.wav"}, QDir::Files))
            QFile::remove(folder + "/" + m);
        answerMs = 3300 + clock.elapsedMs();
        keyAt(2, "7"); // during the read-back
        keyAt(6, "1"); // in the press-1 window
        clock.schedule(answerMs + 8000 - clock.elapsedMs(), [this] { line.talk(toneSound(3000, 600)); });
        call(CallerId{number, "Someone", false, false});
        answerMs = 3300;
        ASSERT_EQ(messages().size(), 1) << "the message is stored: " << played().join(",").toStdString();
        const QString file = folder + "/" + messages().front();
        auto msg = platform::WavFile::readFormat(file);
        ASSERT_TRUE(msg);
        EXPECT_GT(msg->durationMs(), 2000);
        rec->playNewMessage();
        clock.advance(1000);
        ASSERT_TRUE(rec->display().isOpen());
        EXPECT_TRUE(rec->display().numberLabel()->text().startsWith("01")) << rec->display().numberLabel()->text().toStdString();
        clock.advance(60'000);
    }
}

// Forty callers in a row, each hanging up at a random moment of its call: every one is answered
// on ring 2 and logged, and the line is back in standby after each.
TEST_F(RoadFixture, FortyCallersHangingUpAtRandomMomentsAreAllAnswered)
{
    settings.set(settings::keys::transfer, "5");
    std::mt19937 random(20261219);
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const qint64 hangUpAfterMs = std::uniform_int_distribution<qint64>(0, 40'000)(random);
        answerMs = clock.elapsedMs() + 3300;
        keyAt(4, "0123#");
        keyAt(15, "1");
        line.offerCall();
        line.ring();
        line.deliverCallerId(withheld());
        clock.advance(3000);
        line.ring();
        clock.advance(300);
        ASSERT_EQ(answers(), n);
        clock.advance(hangUpAfterMs);
        line.callerHangsUp();
        clock.advance(2000);
        EXPECT_FALSE(state().incall) << "hung up " << hangUpAfterMs << " ms after the answer";
        EXPECT_TRUE(line.isOpen());
        clock.advance(30'000); // the first caller's keys, if any are left, meet no call
    }
    EXPECT_EQ(log().filter(QRegularExpression("^Withheld, on ")).size(), 40);
}
