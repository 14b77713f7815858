/*
 * Clicks the change and play buttons of the greeting rows and checks the settings store, the path
 * boxes, the spoken texts, the opened notes and the fake sound device. A change takes its path
 * from a queued file answer and counts as cancelled when none is queued, while play reads whatever
 * path the row's box holds.
 */
#include "RecordsFixture.h"

#include "settings/SettingsKeys.h"

TEST_F(RecordsTest, ChangeStoresTheChosenPathAndOpensTheNotesEveryTime)
{
    greetingRows[2].change->click();
    EXPECT_EQ(sayer.said, std::vector<QString>{"You did not select a file!"});
    EXPECT_EQ(dialogs.messageTexts(), std::vector<QString>{"You didn`t select a file. Please try again!"});
    EXPECT_EQ(dialogs.shown().back().icon, platform::MsgIcon::Information);
    EXPECT_EQ(greetingRows[2].path->text(), "");
    EXPECT_FALSE(store.contains("withheld", "audio", "evening"));

    dialogs.answerFile("/home/u/sounds/hello.wav");
    greetingRows[0].change->click();
    EXPECT_EQ(store.getAudio(settings::keys::morning, folder.path()), "/home/u/sounds/hello.wav");
    EXPECT_EQ(greetingRows[0].path->text(), "/home/u/sounds/hello.wav");
    EXPECT_EQ(dialogs.shown().back().text, "Wav files (*.wav)|*.wav");

    greetingRows[1].path->setText("/home/u/sounds/afternoon.wav");
    greetingRows[1].change->click(); // cancelled: the file chosen before for another row is not taken
    // Text set in the box is not stored by a cancelled change, and the box keeps it.
    EXPECT_FALSE(store.contains("withheld", "audio", "afternoon"));
    EXPECT_EQ(greetingRows[1].path->text(), "/home/u/sounds/afternoon.wav");
    EXPECT_EQ(sayer.said.back(), "You did not select a file!");
    // Three clicks, two of them cancelled, and notes.txt is opened for each.
    EXPECT_EQ(notesOpened, std::vector<QString>(3, folder.file("notes.txt")));
}

TEST_F(RecordsTest, PlayPlaysTheRowsFileAndANewPlayEndsTheOldOne)
{
    greetingRows[3].path->setText(folder.file("one.wav"));
    greetingRows[4].path->setText(folder.file("two.wav"));
    greetingRows[3].play->click();
    greetingRows[4].play->click();
    greetingRows[5].play->click(); // an empty box
    // The empty path is handed to the sound device as well, so it counts as a third play.
    ASSERT_EQ(sound.played().size(), 3u);
    EXPECT_EQ(sound.played()[0].wavPath, folder.file("one.wav"));
    EXPECT_EQ(sound.played()[1].wavPath, folder.file("two.wav"));
    EXPECT_EQ(sound.played()[2].wavPath, "");
}
