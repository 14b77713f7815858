// A caller's road through the program on the simulated line, on virtual time: what the user sees
// and what the caller hears, from the first ring to the message in the store.
#include "RoadFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>

using platform::line::CallerId;
using CallState = platform::line::SimulatedLine::CallState;

TEST_F(RoadFixture, WithheldCallerKeysNumberHearsItBackAndLeavesAMessage)
{
    settings.set(settings::keys::transfer, "3");
    keyAt(1.5, "0123#");
    keyAt(12, "1"); // in the press-1 window after the nobody-available prompt
    // Nothing has run on the clock yet, so the delay from now equals the time on the clock: 23,300
    // ms.
    clock.schedule(answerMs + 20000, [this] { line.talk(toneSound(2000, 600)); });
    keyAt(24, "5"); // ends the recording
    call(withheld());

    EXPECT_EQ(answers(), 1);
    ASSERT_EQ(sayer.said.size(), 2u);
    EXPECT_EQ(sayer.said[0], ", Withheld!");
    // The keyed number is announced digit by digit, with a space after each.
    EXPECT_EQ(sayer.said[1], ", 0 1 2 3 ");
    ASSERT_EQ(log().size(), 2);
    EXPECT_TRUE(log()[0].startsWith("Withheld, on ")) << log()[0].toStdString();
    EXPECT_TRUE(log()[0].endsWith(", at 9:00:00 AM")) << log()[0].toStdString();
    // The keyed line starts with a space, unlike the line for the caller ID above it.
    EXPECT_TRUE(log()[1].startsWith(" keyed - 0123, on ")) << log()[1].toStdString();
    ASSERT_GE(popups().size(), 2u);
    EXPECT_EQ(popups()[0].picture, "withheld.gif");
    EXPECT_EQ(popups()[0].caption, "Withheld");
    EXPECT_EQ(popups()[1].picture, "default.gif");
    EXPECT_EQ(popups()[1].caption, "0123");

    const QStringList p = played();
    // Stops the test here if the list is too short for the fixed indexes below.
    ASSERT_GE(p.size(), 9) << p.join(",").toStdString();
    EXPECT_EQ(p.mid(0, 7), (QStringList{"goodmorning.wav", "askfornumber.wav", "from.wav", "0.wav", "1.wav", "2.wav", "3.wav"}));
    EXPECT_EQ(p[7], "pleasewait.wav");
    EXPECT_TRUE(p.contains("nobodyavailable.wav"));
    // The recording is not a played file, so the prompt before it stays last.
    EXPECT_EQ(p.last(), "leavemessage.wav");
    ASSERT_FALSE(pickupCaptions.empty());
    ASSERT_GE(pickupCaptions.size(), 2u);
    // The caption joins the number and the seconds left. With transfer 3 the second beep shows 3,
    // and the last caption taken shows 1.
    EXPECT_EQ(pickupCaptions[1], "0123 - 3");
    EXPECT_TRUE(pickupCaptions.back() == "0123 - 1") << pickupCaptions.back().toStdString();

    // The name is built from the prefix 1, the first free message number, here also 1, and the
    // number the caller keyed.
    ASSERT_EQ(messages(), QStringList{"1-1-0123.wav"});
    auto msg = platform::WavFile::readFormat(folder + "/1-1-0123.wav");
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->sampleRate, 8000);
    EXPECT_EQ(msg->bitsPerSample, 16);
    EXPECT_EQ(msg->channels, 1);
    // The 1 at 12 s starts a prompt of 1.5 s, so recording runs from about 13.5 s to 24 s, which
    // is 10.5 s.
    EXPECT_NEAR(double(msg->durationMs()), 10500, 1000); // from the end of the prompt to the key at t=24
    auto sound = platform::WavFile::readAsLineSound(folder + "/1-1-0123.wav");
    ASSERT_TRUE(sound);
    // Counts samples well above silence. Two seconds of speech at 8000 samples a second are 16,000
    // samples, so 4000 asks for a quarter of them to be loud.
    int loud = 0;
    for (int16_t s : sound->samples)
        loud += std::abs(s) > 2000;
    EXPECT_GT(loud, 4000); // the caller's voice is in it
    EXPECT_EQ(state().callstage, 0);
    EXPECT_FALSE(state().incall);
}

// The answer rule, ring by ring: who is answered, and on which ring.
TEST_F(RoadFixture, AnswerRuleRingByRing)
{
    line.setForeignOwner("other.exe"); // the dialogue itself stays out of this test
    struct Case {
        const char* allcalls;
        std::optional<CallerId> id;
        int answeredOnRing; // 0: never
    };
    // With allcalls False only an ID that carries no number is answered; with True a number, or no
    // ID at all, is answered as well.
    const Case cases[] = {
        {"False", withheld(), 2},
        {"False", CallerId{"", "", false, true}, 2},
        {"False", CallerId{"0123456", "John", false, false}, 0},
        {"True", CallerId{"0123456", "John", false, false}, 2},
        {"True", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        settings.set(settings::keys::allcalls, c.allcalls);
        calls->standby(); // a fresh call state
        line.offerCall();
        int answeredOn = 0;
        // Stops at the first ring that leads to a connection. A call that is not answered uses up
        // all four rings and leaves answeredOn at 0.
        for (int i = 1; i <= 4 && !answeredOn; ++i) {
            line.ring();
            if (i == 1 && c.id)
                line.deliverCallerId(*c.id);
            clock.advance(2000);
            if (line.callState() == platform::line::SimulatedLine::CallState::Connected)
                answeredOn = i;
        }
        EXPECT_EQ(answeredOn, c.answeredOnRing) << c.allcalls << " " << (c.id ? c.id->number.toStdString() : "none");
        // Ends answered and still ringing calls alike, so that the next row can offer a new one.
        line.callerHangsUp();
        clock.advance(2000);
    }
    // The foreign owner is warned of once.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("The application that has control of this call is other.exe."));
    EXPECT_EQ(dialogs.shown()[0].title, "Orvanto");
    EXPECT_EQ(settings.get(settings::keys::warning1), "True");
    // One for each of the five rows, answered or not; standby() between them does not reset the
    // count.
    EXPECT_EQ(state().newcallcount, 5);
}

// Each call starts from a clean caller ID: a withheld caller who gave up while it rang leaves
// nothing to the next call, which brings no caller ID. With allcalls False it is not answered;
// with allcalls True it is asked for its number like any call without one, and nothing is filed
// under "Withheld".
TEST_F(RoadFixture, CallWithoutCallerIdAfterAnUnansweredWithheldOneIsACallWithoutCallerId)
{
    struct Case {
        const char* allcalls;
        int answered;
        QStringList played, messages;
    };
    // The second row's caller keys 45, which shows up both in the digits read back and in the name
    // of the stored message.
    const Case cases[] = {
        {"False", 0, {}, {}},
        {"True", 1, {"goodmorning.wav", "askfornumber.wav", "from.wav", "4.wav", "5.wav"}, {"1-1-45.wav"}},
    };
    settings.set(settings::keys::transfer, "2");
    settings.set(settings::keys::answithheld, "False"); // only a call without a number is asked for one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allcalls);
        settings.set(settings::keys::allcalls, c.allcalls);
        // Answers and played files pile up over both rows, so each row is measured from where it
        // began.
        const int answersBefore = answers();
        const qsizetype playedBefore = line.playedFiles().size();
        // With the old log gone, the count of Withheld lines below belongs to this row alone.
        QFile::remove(folder + "/calls.txt");
        line.offerCall();
        line.ring();
        line.deliverCallerId(withheld());
        clock.advance(1000);
        // The caller gives up one second after the first ring, well before ring 2 could bring an
        // answer.
        line.callerHangsUp();
        clock.advance(1000);

        // The second call starts at the present clock time, so its answer is expected 3.3 s from
        // here. The scripts below are then timed for this call and not for the abandoned one.
        answerMs = clock.elapsedMs() + 3300;
        keyAt(4, "45#");
        keyAt(11, "1");
        clock.schedule(answerMs + 14'000 - clock.elapsedMs(), [this] { line.talk(toneSound(2000, 600)); });
        line.offerCall();
        // No caller ID is delivered here: this is the call that must not inherit the withheld
        // flag.
        for (int i = 0; i < 5 && line.callState() == CallState::Offered; ++i) {
            line.ring();
            clock.advance(3000);
        }
        clock.advance(60'000);
        // Whatever is left of the call is ended here, so the next row finds a free line.
        if (line.callState() != CallState::None)
            line.callerHangsUp();
        clock.advance(3000);
        answerMs = 3300;
        EXPECT_EQ(answers() - answersBefore, c.answered);
        // Only as many names as the row lists are compared, so the prompts that follow the
        // read-back play no part.
        EXPECT_EQ(played(playedBefore).mid(0, c.played.size()), c.played);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(log().filter("Withheld").size(), 1) << "only the withheld call's own line";
    }
}

TEST_F(RoadFixture, CallerWithNumberIsAnnouncedLoggedAndReadBack)
{
    settings.set(settings::keys::allcalls, "True");
    // With ansa False a caller whose number is known is not asked to key one: from.wav follows the
    // greeting directly.
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "0");
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(18, 0, 0)));
    call(CallerId{"0123-456", "PRIVATE CALLER", false, false});
    // The hyphen is spoken as a character of its own, but no sound is played for it: the read-back
    // below goes from 3.wav to 4.wav.
    EXPECT_EQ(sayer.said.front(), ", 0 1 2 3 - 4 5 6 ");
    EXPECT_TRUE(log().front().startsWith("0123-456, on "));
    EXPECT_EQ(popups().front().caption, "0123-456");
    // Nine entries: the greeting, from.wav and seven digits.
    EXPECT_EQ(played().mid(0, 9), (QStringList{"goodevening.wav", "from.wav", "0.wav", "1.wav", "2.wav", "3.wav",
                                               "4.wav", "5.wav", "6.wav"}));
    // transfer 0: straight on to the message stage; no key, so no message.
    EXPECT_TRUE(played().contains("nobodyavailable.wav"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RoadFixture, ContactNameIsSpokenAsStored)
{
    settings.set(settings::keys::allcalls, "True");
    platform::Files::appendLine(folder + "/directory.ini", "0999,Somebody Else");
    // Each directory line is a number, a comma and a name. The caller's 0123-4567 must match
    // 01234567, so the hyphen must not count.
    platform::Files::appendLine(folder + "/directory.ini", "01234567,Mum at home");
    line.setForeignOwner("other.exe");
    call(CallerId{"0123-4567", "x", false, false}, 2);
    // A contact's name is spoken without the leading comma that numbers get.
    EXPECT_EQ(sayer.said.front(), "Mum at home");
}

// Number entry: what ends it and what the caller gets.
TEST_F(RoadFixture, NumberEntryEndings)
{
    struct Case {
        const char* name;
        QString keys;
        QString loggedKeyed; // empty: no keyed line
        int fromPlays;
    };
    // A pause or # accepts what was keyed, even nothing, and leads to one read-back. After * the
    // digits are dropped: no keyed line and no from.wav.
    const Case cases[] = {
        {"pause of five seconds counts as #", "123", " keyed - 123, on ", 1},
        {"# at once", "#", " keyed - , on ", 1},
        {"* ends the call", "12*", "", 0},
        {"no key", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + "/calls.txt");
        sayer.said.clear();
        const qint64 base = clock.elapsedMs();
        answerMs = 3300;
        settings.set(settings::keys::transfer, "2");
        line.offerCall();
        line.ring();
        line.deliverCallerId(withheld());
        qint64 at = 1500;
        for (QChar k : c.keys) {
            // Here answerMs serves as a delay from now, because the call was offered at this same
            // clock time; that is why it stays 3300 in each row.
            clock.schedule(answerMs + at, [this, k] { line.pressKey(k); });
            at += 300;
        }
        // Ring 2 is scheduled instead of made in a loop, so the single advance below carries the
        // call from ring to standby.
        clock.schedule(3000, [this] { line.ring(); });
        const int playsBefore = int(line.playedFiles().size());
        clock.advance(300'000);
        (void)base;
        const QStringList lines = log();
        if (c.loggedKeyed.isEmpty()) {
            // The one line is the withheld call's own entry.
            EXPECT_EQ(lines.size(), 1);
        } else {
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[1].startsWith(c.loggedKeyed)) << lines[1].toStdString();
        }
        int froms = 0;
        for (int i = playsBefore; i < line.playedFiles().size(); ++i)
            froms += line.playedFiles()[i].endsWith("from.wav");
        EXPECT_EQ(froms, c.fromPlays);
        EXPECT_EQ(state().callstage, 0);
        EXPECT_EQ(line.callState(), platform::line::SimulatedLine::CallState::None);
    }
}

TEST_F(RoadFixture, AllNinetyEightMessageNumbersTaken)
{
    // Only the names matter for the numbering, so the files hold no sound. They use up the numbers
    // 1 to 98.
    for (int n = 1; n <= 98; ++n)
        platform::Files::appendLine(folder + QStringLiteral("/1-%1-x.wav").arg(n), "");
    settings.set(settings::keys::allcalls, "True");
    keyAt(5, "1");
    call(CallerId{"0123456", "John Smith", false, false});
    EXPECT_EQ(sayer.said.back(), "No more room left for messages!");
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, "No more room for messages, sorry!");
    // Still 98: the refused message neither added a file nor removed one.
    EXPECT_EQ(messages().size(), 98);
}

TEST_F(RoadFixture, MessageTakesTheFirstFreeNumberAndASafeName)
{
    for (int n : {1, 2, 3, 5})
        platform::Files::appendLine(folder + QStringLiteral("/1-%1-x.wav").arg(n), "");
    settings.set(settings::keys::allcalls, "True");
    keyAt(5, "1");
    // The number holds a path step, which must not steer where the file is stored.
    call(CallerId{"../0123", "John Smith", false, false});
    // The gap at 4 is closed up first, so every message stays reachable; the new one is number 5, in the
    // program folder, whatever the caller's text.
    EXPECT_EQ(messages().filter(QRegularExpression("^1-[1-4]-x\\.wav$")).size(), 4) << messages().join(",").toStdString();
    EXPECT_EQ(messages().filter(QRegularExpression("^1-5-.*0123\\.wav$")).size(), 1) << messages().join(",").toStdString();
    // Looks in the parent of the program folder, where a name starting with ../ would have ended
    // up.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.wav"}, QDir::Files), QStringList{});
}

TEST_F(RoadFixture, ClickOnCallerWaitingWindowHandsTheCallOver)
{
    settings.set(settings::keys::transfer, "20");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::allcalls, "True");
    // Five seconds after the answer the read-back is over, at about 3 s, and most of the 20-second
    // transfer is still to come, so the window is open.
    clock.schedule(answerMs + 5000, [this] {
        // A failed ASSERT leaves only this lambda; the test body goes on to its own checks.
        ASSERT_TRUE(road->callerWaitingWindow());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(road->callerWaitingWindow()->numberLabel, &press); // the number has no click
        ASSERT_TRUE(road->callerWaitingWindow());
        // sendEvent delivers the click before it returns. The window may be gone after this one,
        // so it is not touched again here.
        QApplication::sendEvent(road->callerWaitingWindow()->instructionLabel, &press);
    });
    call(CallerId{"0123456", "John Smith", false, false});
    EXPECT_FALSE(road->callerWaitingWindow());
    // The transfer was cut short by the click, so the call never reached the message stage.
    EXPECT_FALSE(played().contains("nobodyavailable.wav"));
    EXPECT_EQ(line.callState(), platform::line::SimulatedLine::CallState::None);
    ASSERT_FALSE(pickupCaptions.empty());
    ASSERT_GE(pickupCaptions.size(), 2u);
    EXPECT_EQ(pickupCaptions[1], "0123456 - 20");
}

TEST_F(RoadFixture, GreetingFollowsTheHour)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "0");
    // The pairs sit on both sides of each change: noon, six in the evening and midnight.
    const std::pair<QTime, const char*> cases[] = {
        {QTime(11, 59, 59), "goodmorning.wav"}, {QTime(12, 0, 0), "goodafternoon.wav"},
        {QTime(17, 59, 59), "goodafternoon.wav"}, {QTime(18, 0, 0), "goodevening.wav"},
        {QTime(23, 59, 59), "goodevening.wav"}, {QTime(0, 0, 0), "goodmorning.wav"}};
    for (auto [time, greeting] : cases) {
        const qsizetype before = line.playedFiles().size();
        // The hour is the one at which the call connects, 3.3 s after the offer.
        clock.setNow(QDateTime(QDate(2026, 3, 2), time).addMSecs(-answerMs));
        line.offerCall();
        line.ring();
        line.deliverCallerId(CallerId{"0123456", "John Smith", false, false});
        clock.schedule(3000, [this] { line.ring(); });
        clock.advance(200'000);
        // Makes sure this row played something before its first file is read.
        ASSERT_GT(line.playedFiles().size(), before);
        EXPECT_EQ(QFileInfo(line.playedFiles()[before]).fileName(), greeting) << time.toString().toStdString();
    }
}

TEST_F(RoadFixture, CallerIdBothWithheldAndUnavailableAndAShortNumber)
{
    line.setForeignOwner("other.exe");
    // With nine rings set, a single ring cannot lead to an answer, so only the handling of the
    // caller ID is seen.
    settings.set(settings::keys::rings, "9");
    line.offerCall();
    line.ring();
    line.deliverCallerId(CallerId{"", "", true, true});
    clock.advance(1000);
    // Both flags are handled in turn, withheld first. The unavailable popup comes second and is
    // therefore the last one.
    EXPECT_EQ(sayer.said, (std::vector<QString>{", Withheld!", ", Number Unavailable!"}));
    EXPECT_EQ(popups().back().picture, "default.gif");
    EXPECT_EQ(popups().back().caption, "Unavailable");
    ASSERT_EQ(log().size(), 2);
    EXPECT_TRUE(log()[0].startsWith("Withheld, on "));
    EXPECT_TRUE(log()[1].startsWith("Unavailable, on "));
    line.callerHangsUp();
    clock.advance(1000);

    calls->standby();
    line.offerCall();
    line.ring();
    // A number of one character is not taken as a number: the caller goes by name and callernumber
    // stays empty. The name is in lower case in the caption and the log, but spoken as it came.
    line.deliverCallerId(CallerId{"P", "John Smith", false, false});
    clock.advance(1000);
    EXPECT_EQ(popups().back().caption, "john smith");
    EXPECT_TRUE(log().last().startsWith("john smith, on "));
    EXPECT_EQ(sayer.said.back(), ", John Smith");
    EXPECT_TRUE(state().callernumber.isEmpty());
}

TEST_F(RoadFixture, RingDuringACallOnlyRearmsTheWatchdog)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::transfer, "30");
    settings.set(settings::keys::ansa, "False");
    // Starting at -1 makes the checks fail if the scheduled steps never run.
    int shakesInCall = -1, countInCall = -1, watchdogAfterRing = -1;
    clock.schedule(answerMs + 10000, [&] {
        shakesInCall = shakes;
        countInCall = state().newcallcount;
        // Any value other than 180 would do; it shows that the ring set the watchdog anew.
        state().callwatchdog = 50;
        road->onLineRing(3, 0); // the simulated line rings no more once answered
    });
    clock.schedule(answerMs + 10500, [&] { watchdogAfterRing = state().callwatchdog; });
    call(CallerId{"0123456", "John Smith", false, false});
    EXPECT_EQ(watchdogAfterRing, 180);
    EXPECT_EQ(shakes, shakesInCall);
    EXPECT_EQ(state().newcallcount, countInCall);
}

TEST_F(RoadFixture, MissingNumberPromptHangsUpThenSaysSo)
{
    // Removed after the fixture has written its prompts, so the road meets the gap only when it
    // wants to play the file.
    QFile::remove(folder + "/askfornumber.wav");
    bool hungUpBeforeBox = false;
    line.addActionObserver([&](const QString& a) {
        // Notes at the moment of hanging up whether a box was already shown. If the line never
        // hangs up, the flag stays false and the test fails.
        if (a == "hung up")
            hungUpBeforeBox = dialogs.shown().empty();
    });
    call(withheld());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Sorry, there was an error whilst playing the askfornumber.wav file so I`m quitting!");
    EXPECT_EQ(dialogs.shown()[0].title, "Error!");
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(hungUpBeforeBox);
}

TEST_F(RoadFixture, OneDuringTheTransferAndStarDuringTheRecordingKeepTheMessage)
{
    settings.set(settings::keys::allcalls, "True");
    settings.set(settings::keys::ansa, "False");
    settings.set(settings::keys::transfer, "20");
    // Read-back ends at about 3.1 s; the transfer then waits 20 s: 1 goes to the message stage.
    keyAt(6, "1");
    // The 1 at 6 s starts nobodyavailable.wav, which lasts 2 s, so the wait for this key begins at
    // about 8 s.
    keyAt(10, "1"); // in the press-1 window
    clock.schedule(answerMs + 12000, [this] { line.talk(toneSound(3000, 500)); });
    // Recording starts at about 11.5 s, after the 1.5 s prompt, so about 2.5 s are stored when the
    // star comes. During number entry a star drops what was keyed; here the message is kept.
    keyAt(14, "*");
    call(CallerId{"0123-456", "John Smith", false, false});
    // The hyphen in the caller's number is left out of the file name.
    ASSERT_EQ(messages(), QStringList{"1-1-0123456.wav"});
    auto msg = platform::WavFile::readFormat(folder + "/1-1-0123456.wav");
    ASSERT_TRUE(msg);
    EXPECT_GT(msg->durationMs(), 1000);
    EXPECT_EQ(line.callState(), platform::line::SimulatedLine::CallState::None);
    EXPECT_FALSE(road->callerWaitingWindow());
}
