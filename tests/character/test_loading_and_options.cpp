/*
 * Follows the character from loading through its menu commands and the Agent tab to the alert for
 * a ring. Most tests run startUp, note the length of the engine's log, act, and read what was
 * added, so the order of the entries proves the order of the calls. A chosen command is carried
 * out when the clock runs, even by 0 ms, while the tab's controls act within the click or change
 * itself. The clock moves only when something waits, so elapsed time also tells how long start-up
 * was held up.
 */
#include "CharacterFixture.h"

#include "character/CharacterFolder.h"

#include <QDir>

class StartUpTest : public CharacterFixture {};

TEST_F(StartUpTest, FirstStartLoadsZarlyShowsPlacesAndWaitsForTheAlert)
{
    startUp();
    EXPECT_EQ(get(settings::keys::zarlyused), QStringLiteral("1"));
    EXPECT_EQ(get(settings::keys::character), QStringLiteral("Zarly"));
    // The whole log is compared, so an extra call fails too. MoveTo 617,246 fits the fixture's
    // window: its right edge is 200 + 410 = 610, and 617 is 7 pixels beyond it; its bottom is 200
    // + 174 = 374, which leaves 128 pixels below 246.
    EXPECT_EQ(agent->log(), (QStringList{QStringLiteral("Load Zarly Zarly.acs"), QStringLiteral("Zarly: Commands.Add Properties"),
                                         QStringLiteral("Zarly: Commands.Add Introduce"), QStringLiteral("Zarly: Commands.Add exit"),
                                         QStringLiteral("Zarly: SoundEffectsOn True"), QStringLiteral("Zarly: Show"),
                                         QStringLiteral("Zarly: MoveTo 617,246"), QStringLiteral("Zarly: Play Alert")}));
    // Show, move and the whole Alert have run when start-up goes on.
    const auto& d = agent->durations();
    // Only the waits in start-up have moved the clock, so the exact sum shows that loading took no
    // time and that nothing was waited for twice.
    EXPECT_EQ(clock.elapsedMs(), d.show + d.move + d.play);
    EXPECT_FALSE(agent->fake(QStringLiteral("Zarly"))->busy());
    EXPECT_TRUE(controls.soundEffectsCheck->isChecked());
}

TEST_F(StartUpTest, CommandsCarryTheirCaptionsAndVoiceGrammars)
{
    startUp();
    const auto& commands = agent->fake(QStringLiteral("Zarly"))->commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].caption, QStringLiteral("Alter Character Properties"));
    // In Agent's voice grammar, words in square brackets may be left out and a bar in round
    // brackets offers a choice, so "Properties" alone is enough here.
    EXPECT_EQ(commands[0].voice, QStringLiteral("[Character] Properties"));
    EXPECT_EQ(commands[1].caption, QStringLiteral("Introducing Zarly"));
    EXPECT_EQ(commands[1].voice, QStringLiteral("(Introduction | Introduce)"));
    EXPECT_EQ(commands[2].name, QStringLiteral("exit"));
    EXPECT_EQ(commands[2].caption, QStringLiteral("Exit Orvanto"));
    EXPECT_EQ(commands[2].voice, QStringLiteral("[Exit] Orvanto"));
    for (const auto& c : commands)
        EXPECT_TRUE(c.enabled && c.visible);
}

TEST_F(StartUpTest, LaterStartLoadsTheStoredCharacterAndEffectsOffAreApplied)
{
    set(settings::keys::zarlyused, QStringLiteral("1"));
    set(settings::keys::character, QStringLiteral("Tobin"));
    set(settings::keys::effects, QStringLiteral("False"));
    startUp();
    // The engine is given the stored name and a file name made from it by adding ".acs".
    EXPECT_EQ(agent->log().first(), QStringLiteral("Load Tobin Tobin.acs"));
    EXPECT_TRUE(agent->log().contains(QStringLiteral("Tobin: SoundEffectsOn False")));
    EXPECT_FALSE(controls.soundEffectsCheck->isChecked());
}

TEST_F(StartUpTest, MissingCharacterFileEndsBothWaitsAtOnce)
{
    set(settings::keys::zarlyused, QStringLiteral("1"));
    set(settings::keys::character, QStringLiteral("Nobody"));
    startUp();
    // After the failed load nothing more is asked of the engine: no commands, no Show, no Alert.
    EXPECT_EQ(agent->log(), QStringList{QStringLiteral("Load Nobody Nobody.acs")});
    EXPECT_EQ(clock.elapsedMs(), 0);
    subsystem->say(QStringLiteral("Welcome to Orvanto!")); // skipped quietly
    EXPECT_EQ(agent->log().size(), 1);
}

TEST_F(StartUpTest, CharacterThatNeverReportsEndsEachWaitAtTheLimit)
{
    // The engine exists only after make, and it has to be told not to report before startUp makes
    // its first request.
    make();
    agent->setCompletes(false);
    startUp();
    // Start-up waits twice, and each wait gives up at the limit. Running out of time is not
    // treated as a failure: the Alert is still asked for after the first wait.
    EXPECT_EQ(clock.elapsedMs(), 2 * character::StartupCharacter::kWaitLimitMs);
    EXPECT_TRUE(agent->log().contains(QStringLiteral("Zarly: Play Alert")));
}

TEST_F(StartUpTest, NoAgentOtherThanFalseLoadsNothing)
{
    // Only the exact text "False" lets the character load. In small letters, "false" blocks it as
    // "True" does, although the box stays clear.
    for (const char* value : {"True", "false"}) {
        agent = nullptr;
        // Makes startUp build a new subsystem and engine, so the log of this round begins empty.
        // The old engine goes with the subsystem, which is why the pointer is cleared first.
        subsystem.reset();
        set(settings::keys::noagent, QLatin1String(value));
        startUp();
        EXPECT_TRUE(agent->logged(QStringLiteral("Load")).isEmpty()) << value;
        EXPECT_EQ(controls.noCharacterCheck->isChecked(), QLatin1String(value) == QLatin1String("True"));
        // The box belongs to the fixture and stays for the next round, so it is cleared here. What
        // its handler stores or loads does no harm, as the next round sets noagent again and
        // starts with a new engine.
        controls.noCharacterCheck->setChecked(false);
    }
}

TEST_F(StartUpTest, RestoringTheBalloonBoxSaysOkayUnheardBeforeTheCharacterLoads)
{
    set(settings::keys::vol, QStringLiteral("7"));
    // The balloon setting is not stored here, so its default of "True" ticks the box. That handler
    // speaks at a point where no character is loaded yet.
    startUp();
    EXPECT_EQ(get(settings::keys::balloon), QStringLiteral("True"));
    EXPECT_EQ(controls.volumeBox->text(), QStringLiteral("7"));
    EXPECT_TRUE(spoken().isEmpty());
    EXPECT_EQ(subsystem->state().gestureCount, 2); // "Okay!" took its turn
}

TEST(CharacterFolder, SeedsOnlyTheMissingCharacters)
{
    TempFolder tmp;
    tmp.write("program/characters/Zarly.acs", "shipped zarly");
    tmp.write("program/characters/Tobin.acs", "shipped tobin");
    tmp.write("chars/zarly.ACS", "the user's own");
    // Names are compared without regard to case: zarly.ACS counts as Zarly.acs and is left alone,
    // so one file is copied and the result is 1.
    EXPECT_EQ(character::CharacterFolder::seed(tmp.file("program"), tmp.file("chars")), 1);
    EXPECT_EQ(tmp.read("chars/zarly.ACS"), QByteArray("the user's own"));
    EXPECT_EQ(tmp.read("chars/Tobin.acs"), QByteArray("shipped tobin"));
    EXPECT_FALSE(QFile::exists(tmp.file("chars/Zarly.acs")));
    EXPECT_EQ(character::CharacterFolder::seed(tmp.file("program"), tmp.file("chars")), 0);
    // An empty name gives an empty path and not the path of the folder.
    EXPECT_EQ(character::CharacterFolder::path(QString()), QString());
}

class CommandTest : public CharacterFixture {};

TEST_F(CommandTest, ExitStopsSaysPleaseWaitAndUnloadsTheMainWindow)
{
    startUp();
    const int mark = agent->log().size();
    agent->chooseCommand(QStringLiteral("exit"));
    // Choosing only queues the command. Moving the clock by 0 ms runs what is due now and lets no
    // time pass.
    clock.advance(0);
    EXPECT_EQ(mainWindowUnloads, 1);
    const QStringList log = logSince(mark);
    ASSERT_GE(log.size(), 3);
    // Stop has to come first, so that requests still waiting in the engine do not hold up the
    // goodbye.
    EXPECT_EQ(log[0], QStringLiteral("Zarly: Stop"));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarly: Speak \\Vol=65535\\Please wait!")));
}

TEST_F(CommandTest, CommandNamesCompareExactly)
{
    startUp();
    const int mark = agent->log().size();
    // The known names are "Properties", "Introduce" and "exit", just as written. Any of these four
    // is ignored without speech or error.
    for (const char* name : {"EXIT", "Exit", "properties", "unknown"})
        agent->chooseCommand(QLatin1String(name));
    clock.advance(0);
    EXPECT_EQ(mainWindowUnloads, 0);
    EXPECT_TRUE(logSince(mark).isEmpty());
}

TEST_F(CommandTest, PropertiesOpensTheSheetAndIntroduceSaysTheDescription)
{
    startUp();
    agent->chooseCommand(QStringLiteral("Properties"));
    clock.advance(0);
    EXPECT_TRUE(agent->propertySheetVisible());
    agent->chooseCommand(QStringLiteral("Introduce"));
    clock.advance(0);
    // The sentence is the description planted with Zarly's file in the fixture, so it comes from
    // the character and not from a fixed text.
    EXPECT_EQ(spoken().last(), QStringLiteral("Zarly: Speak \\Vol=65535\\Zarly, your assistant."));
}

TEST_F(CommandTest, EveryRequestCompleteSetsRequestDone)
{
    startUp();
    subsystem->say(QStringLiteral("Hello"));
    // The call to say returns while the speech is still running, so the flag is down until the
    // engine reports the end.
    EXPECT_FALSE(subsystem->state().requestDone);
    // With its volume tag the text has 16 characters, so time for 20 is enough.
    clock.advance(agent->durations().speakPerChar * 20);
    EXPECT_TRUE(subsystem->state().requestDone);
}

class AgentTabTest : public CharacterFixture {};

TEST_F(AgentTabTest, LoadWithNothingChosenSaysSoAndLoadsNothing)
{
    startUp();
    const int mark = agent->log().size();
    controls.loadCharacterButton->click();
    const QStringList log = logSince(mark);
    EXPECT_TRUE(log.contains(QStringLiteral("Zarly: Speak \\Vol=65535\\You didnt select a character")));
    EXPECT_TRUE(agent->logged(QStringLiteral("Unload")).isEmpty());
    // The one Load in the log is the one from start-up.
    EXPECT_EQ(agent->logged(QStringLiteral("Load")).size(), 1);
}

TEST_F(AgentTabTest, LoadWithTheCharacterSwitchedOffShowsTheBoxAndSaysNothing)
{
    startUp();
    controls.noCharacterCheck->setChecked(true);
    controls.characterFileList->setCurrentRow(0);
    // Ticking the box above has already logged an unload, so the mark is taken after it.
    const int mark = agent->log().size();
    controls.loadCharacterButton->click();
    EXPECT_TRUE(logSince(mark).isEmpty());
    // With no character loaded there is nobody to speak, so the message comes as a box instead.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("You have disable the MsAgent character. Please enable the character "
                                                      "before trying to load a new one"));
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Orvanto"));
}

TEST_F(AgentTabTest, LoadReplacesTheCharacterAndWelcomesWithTheNewOne)
{
    startUp();
    controls.characterFileList->addItem(QStringLiteral("Tobin.acs"));
    // Chosen by its place at the end, because the list may already hold other names.
    controls.characterFileList->setCurrentRow(controls.characterFileList->count() - 1);
    const int mark = agent->log().size();
    controls.loadCharacterButton->click();
    const QStringList log = logSince(mark);
    ASSERT_GE(log.size(), 3);
    // The old character has to go before the new one is loaded, and the welcome further down is
    // spoken by the new one.
    EXPECT_EQ(log[0], QStringLiteral("Unload Zarly"));
    EXPECT_EQ(log[1], QStringLiteral("Load Tobin Tobin.acs"));
    EXPECT_EQ(get(settings::keys::character), QStringLiteral("Tobin"));
    // The same foot line as for Zarly: 374 - 120 = 254.
    EXPECT_TRUE(log.contains(QStringLiteral("Tobin: MoveTo 617,254"))); // 120 pixels high
    EXPECT_TRUE(log.contains(QStringLiteral("Tobin: Speak \\Vol=65535\\Welcome to Orvanto!")));
    EXPECT_EQ(agent->fake(QStringLiteral("Tobin"))->commands()[1].caption, QStringLiteral("Introducing Tobin"));
}

TEST_F(AgentTabTest, FileNameWithAFurtherDotKeepsOnlyThePartBeforeTheFirstDot)
{
    startUp();
    controls.characterFileList->addItem(QStringLiteral("Tobin.old.acs"));
    controls.characterFileList->setCurrentRow(controls.characterFileList->count() - 1);
    controls.loadCharacterButton->click();
    EXPECT_EQ(get(settings::keys::character), QStringLiteral("Tobin"));
    // The file asked for is Tobin.acs and not the listed Tobin.old.acs, because the file name is
    // built again from the shortened name.
    EXPECT_EQ(agent->logged(QStringLiteral("Load")).last(), QStringLiteral("Load Tobin Tobin.acs"));
}

TEST_F(AgentTabTest, VolumeStepperStopsAtOneAndTen)
{
    startUp();
    // A null speech means that the click must do nothing. Each step below 10 takes 10000 off
    // 65535, so 8 gives 45535 and 6 gives 25535. For 1 that sum would be below zero, and 1000 is
    // used. "11" steps down to 10, and "abc" counts as 0, so one step up gives 1.
    const std::tuple<const char*, QPushButton*, const char*, const char*> cases[] = {
        {"1", controls.quieterButton, "1", nullptr},
        {"10", controls.louderButton, "10", nullptr},
        {"7", controls.louderButton, "8", "\\Vol=45535\\8"},
        {"7", controls.quieterButton, "6", "\\Vol=25535\\6"},
        {"11", controls.quieterButton, "10", "\\Vol=65535\\10"},
        {"abc", controls.louderButton, "1", "\\Vol=1000\\1"},
    };
    for (const auto& [start, button, after, speech] : cases) {
        set(settings::keys::vol, QStringLiteral("unchanged"));
        controls.volumeBox->setText(QLatin1String(start));
        const int mark = agent->log().size();
        button->click();
        EXPECT_EQ(controls.volumeBox->text(), QLatin1String(after)) << start;
        if (!speech) {
            EXPECT_TRUE(logSince(mark).isEmpty()) << start;
            // The marker is still there, so a click at either end does not even store the same
            // volume again.
            EXPECT_EQ(get(settings::keys::vol), QStringLiteral("unchanged"));
        } else {
            EXPECT_EQ(get(settings::keys::vol), QLatin1String(after));
            EXPECT_EQ(spoken().last(), QStringLiteral("Zarly: Speak ") + QLatin1String(speech));
        }
    }
}

TEST_F(AgentTabTest, HideBoxIsSilentWhenTickedAndSaysOkayWhenCleared)
{
    startUp();
    controls.hideCharacterCheck->setChecked(true);
    EXPECT_EQ(get(settings::keys::charhide), QStringLiteral("True"));
    EXPECT_TRUE(spoken().isEmpty());
    controls.hideCharacterCheck->setChecked(false);
    EXPECT_EQ(get(settings::keys::charhide), QStringLiteral("False"));
    // The full list of speech since start-up, so this one "Okay!" also proves that ticking the box
    // said nothing.
    EXPECT_EQ(spoken(), QStringList{QStringLiteral("Zarly: Speak \\Vol=65535\\Okay!")});
}

TEST_F(AgentTabTest, BalloonBoxStoresThenSaysOkayWithTheNewChoice)
{
    startUp();
    // Start-up ticked this box from the default, so clearing it is a real change and runs the
    // handler.
    controls.balloonCheck->setChecked(false);
    EXPECT_EQ(get(settings::keys::balloon), QStringLiteral("False"));
    EXPECT_EQ(agent->logged(QStringLiteral("Zarly: Balloon")).last(), QStringLiteral("Zarly: Balloon.Style 0x021C000C"));
    EXPECT_EQ(spoken().last(), QStringLiteral("Zarly: Speak \\Vol=65535\\Okay!"));
}

TEST_F(AgentTabTest, NoAgentBoxUnloadsSilentlyAndClearingItReloadsAndPlacesWithoutWelcome)
{
    startUp();
    int mark = agent->log().size();
    controls.noCharacterCheck->setChecked(true);
    EXPECT_EQ(get(settings::keys::noagent), QStringLiteral("True"));
    // The unload is the only entry: no goodbye and no Hide come before it.
    EXPECT_EQ(logSince(mark), QStringList{QStringLiteral("Unload Zarly")});
    mark = agent->log().size();
    controls.noCharacterCheck->setChecked(false);
    EXPECT_EQ(get(settings::keys::noagent), QStringLiteral("False"));
    const QStringList log = logSince(mark);
    EXPECT_EQ(log.first(), QStringLiteral("Load Zarly Zarly.acs"));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarly: Show")));
    EXPECT_TRUE(log.contains(QStringLiteral("Zarly: MoveTo 617,246")));
    // Unlike the Load button, clearing this box brings the character back without a welcome.
    EXPECT_TRUE(spoken().isEmpty());
}

TEST_F(AgentTabTest, EffectsBoxSwitchesTheCharactersSoundEffects)
{
    startUp();
    controls.soundEffectsCheck->setChecked(false);
    EXPECT_EQ(get(settings::keys::effects), QStringLiteral("False"));
    // Read from the character itself, so the switch must have reached it and not only the
    // settings.
    EXPECT_FALSE(agent->fake(QStringLiteral("Zarly"))->soundEffectsOn());
    controls.soundEffectsCheck->setChecked(true);
    EXPECT_EQ(get(settings::keys::effects), QStringLiteral("True"));
    EXPECT_TRUE(agent->fake(QStringLiteral("Zarly"))->soundEffectsOn());
}

TEST_F(AgentTabTest, ControlsCarryTheirTexts)
{
    // No start-up is needed: make puts the texts on, and the volume shows 10 before a stored value
    // replaces it.
    make();
    EXPECT_EQ(controls.quieterButton->text(), QStringLiteral("<"));
    EXPECT_EQ(controls.louderButton->text(), QStringLiteral(">"));
    EXPECT_EQ(controls.loadCharacterButton->text(), QStringLiteral("Load"));
    EXPECT_EQ(controls.volumeBox->text(), QStringLiteral("10"));
    // Read-only stops typing but not setText, so the user changes the volume with the buttons
    // while start-up can still fill the box.
    EXPECT_TRUE(controls.volumeBox->isReadOnly());
}

class CallAlertTest : public CharacterFixture {};

TEST_F(CallAlertTest, RingShowsAndPlaysAlertWithoutRestartingTimer3)
{
    set(settings::keys::charhide, QStringLiteral("True"));
    startUp();
    // Stops 2 seconds before the next full 10 seconds of the clock. With 3000 ms gone, for
    // example, it moves on 10000 - 3000 - 2000 = 5000, to 8000. Start-up must have left the clock
    // less than 8 seconds into its ten, or the step would be negative.
    clock.advance(10000 - clock.elapsedMs() % 10000 - 2000);
    const int mark = agent->log().size();
    subsystem->showAndAlert();
    EXPECT_EQ(logSince(mark), (QStringList{QStringLiteral("Zarly: Show"), QStringLiteral("Zarly: Play Alert")}));
    // Passes the full 10 seconds by half a second. Had the alert started the timer afresh, the
    // Hide would come about 10 seconds after the alert and be missing here.
    clock.advance(2500);
    EXPECT_TRUE(logSince(mark).contains(QStringLiteral("Zarly: Hide")));
}
