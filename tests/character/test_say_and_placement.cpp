/*
 * Checks what the character is told to do when the program speaks and where it is parked beside
 * the window. The say and geniemove tests drive a subsystem from CharacterFixture and read the
 * agent's log, where a line such as "Zarly: Show" stands for one command; a mark taken first keeps
 * start-up's lines out of a comparison. The clock is moved by hand, so timer ticks land on exact
 * milliseconds. The Placement tests call the position arithmetic directly, in twips.
 */
#include "CharacterFixture.h"

using character::Placement;
using character::ScreenMetrics;

class SayTest : public CharacterFixture {};

TEST_F(SayTest, SentenceIsSpokenWithVolumeTagThenGestureAfterStopAndShow)
{
    startUp();
    settle();
    // Count 1 makes Acknowledge the expected gesture whatever start-up did to the count. Stop
    // comes ahead of Speak, so a new sentence replaces the one before instead of queueing behind
    // it.
    subsystem->state().gestureCount = 1;
    const int mark = agent->log().size();
    subsystem->say(QStringLiteral("Okay!"));
    EXPECT_EQ(logSince(mark), (QStringList{QStringLiteral("Zarly: Balloon.Style 0x021C000D"), QStringLiteral("Zarly: Stop"),
                                          QStringLiteral("Zarly: Show"), QStringLiteral("Zarly: Speak \\Vol=65535\\Okay!"),
                                          QStringLiteral("Zarly: Play Acknowledge")}));
    EXPECT_FALSE(subsystem->state().requestDone);
}

TEST_F(SayTest, SixSentencesPlayTheFiveGesturesInOrderAndStartAgain)
{
    startUp();
    subsystem->state().gestureCount = 1; // restoring the balloon box said "Okay!" and took a turn
    for (int i = 0; i < 6; ++i)
        subsystem->say(QStringLiteral("Sentence %1").arg(i));
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: Play ")).mid(1), // the first is start-up's Alert
              (QStringList{QStringLiteral("Zarly: Play Acknowledge"), QStringLiteral("Zarly: Play Announce"),
                           QStringLiteral("Zarly: Play Congratulate"), QStringLiteral("Zarly: Play GestureDown"),
                           QStringLiteral("Zarly: Play GestureUp"), QStringLiteral("Zarly: Play Acknowledge")}));
    // Counts 1 to 5 play the five gestures, the sixth sentence finds 1 again, and its turn leaves
    // 2.
    EXPECT_EQ(subsystem->state().gestureCount, 2);
}

TEST_F(SayTest, BeforeStartUpSetsTheCountNoGestureIsPlayedAndTheCountBecomesOne)
{
    make();
    subsystem->agent().load(QStringLiteral("Zarly"), QStringLiteral("Zarly.acs"));
    subsystem->state().loadedCharacter = subsystem->agent().character(QStringLiteral("Zarly"));
    subsystem->state().loadedCharacterName = QStringLiteral("Zarly");
    subsystem->say(QStringLiteral("Hello"));
    EXPECT_TRUE(agent->logged(QStringLiteral("Zarly: Play")).isEmpty());
    EXPECT_EQ(subsystem->state().gestureCount, 1);
}

TEST_F(SayTest, VolumeSettingGivesTheTagNumber)
{
    startUp();
    // The setting has to match exactly: " 5" with its space is as unknown as "11" and gives an
    // empty tag, which SpeechText reads as full volume. 9 gives 55535 and 5 gives 15535, 10000
    // less for a step, but 4 drops to 9000.
    const std::pair<const char*, const char*> cases[] = {
        {"10", "\\Vol=65535\\Hi"}, {"9", "\\Vol=55535\\Hi"}, {"5", "\\Vol=15535\\Hi"}, {"4", "\\Vol=9000\\Hi"},
        {"1", "\\Vol=1000\\Hi"},   {"11", "\\Vol=\\Hi"},     {" 5", "\\Vol=\\Hi"},     {"abc", "\\Vol=\\Hi"}};
    for (const auto& [vol, expected] : cases) {
        set(settings::keys::vol, QLatin1String(vol));
        subsystem->say(QStringLiteral("Hi"));
        EXPECT_EQ(spoken().last(), QStringLiteral("Zarly: Speak ") + QLatin1String(expected)) << "vol " << vol;
    }
}

TEST_F(SayTest, BalloonSwitchOtherThanTrueSpeaksWithoutTheBalloon)
{
    startUp();
    // Lower-case "true" counts as off too. The two styles differ in the lowest bit: 0x021C000D
    // with the balloon, 0x021C000C without.
    for (const char* value : {"False", "true"}) {
        set(settings::keys::balloon, QLatin1String(value));
        subsystem->say(QStringLiteral("Hi"));
        EXPECT_EQ(agent->logged(QStringLiteral("Zarly: Balloon")).last(), QStringLiteral("Zarly: Balloon.Style 0x021C000C"));
    }
}

TEST_F(SayTest, WithNoAgentTrueSayAndGeniemoveChangeNothing)
{
    set(settings::keys::charhide, QStringLiteral("True"));
    startUp();
    const int gestures = subsystem->state().gestureCount;
    set(settings::keys::noagent, QStringLiteral("True"));
    const qint64 sinceStart = clock.elapsedMs();
    // With 2500 ms gone, for example, this advances 6500 to reach 9000. Had say restarted the
    // 10-second timer there, its next tick would come at 19000 and the 1500 ms advanced below
    // would show no Hide.
    clock.advance(10000 - sinceStart % 10000 - 1000); // a second before idleTimer's next tick
    const int mark = agent->log().size();
    // A say that runs sets this false, so a true left standing shows that it returned before
    // touching the state.
    subsystem->state().requestDone = true;
    subsystem->say(QStringLiteral("Hello"));
    subsystem->placeCharacter();
    EXPECT_TRUE(logSince(mark).isEmpty());
    EXPECT_EQ(subsystem->state().gestureCount, gestures);
    EXPECT_TRUE(subsystem->state().requestDone);
    // idleTimer was not restarted: it ticks on time and hides the character.
    set(settings::keys::noagent, QStringLiteral("False"));
    clock.advance(1500);
    EXPECT_EQ(logSince(mark), QStringList{QStringLiteral("Zarly: Hide")});
}

TEST_F(SayTest, WithoutCharacterTheCountAndTimerStillMoveAndNothingFails)
{
    make();
    // Unlike noagent, a missing character does not end say early: the count still goes from 1 to 2
    // and requestDone is cleared.
    subsystem->state().gestureCount = 1;
    subsystem->say(QStringLiteral("Hello"));
    EXPECT_EQ(subsystem->state().gestureCount, 2);
    EXPECT_FALSE(subsystem->state().requestDone);
    EXPECT_TRUE(agent->log().isEmpty());
}

TEST_F(SayTest, Timer3HidesTheIdleCharacterOnlyWithCharhideTrue)
{
    startUp();
    subsystem->say(QStringLiteral("Hello"));
    clock.advance(60000);
    EXPECT_TRUE(agent->logged(QStringLiteral("Zarly: Hide")).isEmpty());

    set(settings::keys::charhide, QStringLiteral("True"));
    subsystem->say(QStringLiteral("Hello"));
    clock.advance(9999);
    EXPECT_TRUE(agent->logged(QStringLiteral("Zarly: Hide")).isEmpty());
    clock.advance(1);
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: Hide")).size(), 1);
    clock.advance(10000); // hides again, also when hidden
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: Hide")).size(), 2);
}

TEST(Placement, RightOfTheWindowUntilItNoLongerFitsThenLeft)
{
    // Window 3000 twips from the left, 6150 wide; the character 128 pixels: 3000 + 6150 + 500 + 1920.
    const float L = 3000, T = 3000, W = 6150, H = 2610;
    // 11570 just fits; one twip less sends the character to the left. x is 9250 / 15 on the right
    // and 980 / 15 on the left, 100 twips clear of the window, and y is (3000 + 2610 - 1920) / 15
    // = 246, which puts the bottom edges level.
    EXPECT_EQ(Placement::place(L, T, W, H, 128, 128, ScreenMetrics{15, 11570}), QPoint(617, 246));
    EXPECT_EQ(Placement::place(L, T, W, H, 128, 128, ScreenMetrics{15, 11569}), QPoint(65, 246));
}

TEST(Placement, FarLeftWindowWithCharacterOnTheLeftGivesNegativeX)
{
    // x is not held at the screen's edge: (0 - 1920 - 100) / 15 = -134.67 rounds to -135.
    EXPECT_EQ(Placement::place(0, 0, 6150, 2610, 128, 128, ScreenMetrics{15, 6000}).x(), -135);
}

TEST(Placement, HalvesRoundToTheEvenPixel)
{
    // y = (T + H - ch * f) / f with ch = 0: T / 15.
    EXPECT_EQ(Placement::place(0, 7.5f, 0, 0, 0, 0, ScreenMetrics{15, 1e6f}).y(), 0);
    EXPECT_EQ(Placement::place(0, 22.5f, 0, 0, 0, 0, ScreenMetrics{15, 1e6f}).y(), 2);
    EXPECT_EQ(Placement::place(0, 37.5f, 0, 0, 0, 0, ScreenMetrics{15, 1e6f}).y(), 2);
    EXPECT_EQ(Placement::place(0, -22.5f, 0, 0, 0, 0, ScreenMetrics{15, 1e6f}).y(), -2);
}

class GeniemoveTest : public CharacterFixture {};

TEST_F(GeniemoveTest, ParksTheCharacterBesideTheWindowAsItReportsItself)
{
    startUp();
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: MoveTo")).last(), QStringLiteral("Zarly: MoveTo 617,246"));
    // In twips, 12000 + 6150 + 500 + 1920 = 20570 exceeds the screen's 15360, so the character
    // goes left, to (12000 - 1920 - 100) / 15 = 665.
    window.setGeometry(800, 100, 410, 174); // no room on the right of a 1024-pixel screen
    subsystem->placeCharacter();
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: MoveTo")).last(), QStringLiteral("Zarly: MoveTo 665,146"));
}
