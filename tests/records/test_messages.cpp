/*
 * Works on message files whose names carry their state: a leading 1 for new or 2 for old, then the
 * place in that store, then the caller. The tests lay out such files, have Records count, play,
 * keep or delete them, and check the folder, the counters and what the user was told. Playing a
 * new message moves it to the end of the old store; playing an old one asks whether to delete it,
 * and that answer is queued beforehand. Gaps in the numbering are closed by renaming later
 * messages down.
 */
#include "RecordsFixture.h"

#include <QFileInfo>

TEST_F(RecordsTest, CountersShowConsecutiveMessagesFromOne)
{
    EXPECT_EQ(newCallsCounter(), "00"); // as built, before anything sets them
    rec->checkMessages();
    EXPECT_EQ(newCounter(), "00");
    EXPECT_EQ(oldCounter(), "00");

    // Two files share number 1 and count once, so numbers 1, 2 and 4 make three messages.
    for (const char* n : {"1-1-0123.wav", "1-2-.wav", "1-4-x.wav", "1-1-other.wav"})
        touch(n);
    QDir().mkpath(folder.file("1-3-folder.wav")); // not a normal file
    for (int k = 1; k <= 12; ++k)
        touch(QStringLiteral("2-%1-c.wav").arg(k));
    rec->checkMessages(); // the gap at 3 is closed up first: message 4 becomes 3
    EXPECT_EQ(newCounter(), "03");
    EXPECT_EQ(oldCounter(), "12");
    EXPECT_TRUE(QFile::exists(folder.file("1-3-x.wav")));
    // Reserving only hands out the path with the next free number; the file itself is made by the
    // touch() below, and the number is held until it is released.
    const QString next = rec->reserveNewMessage("0123");
    EXPECT_EQ(next, folder.file("1-4-0123.wav"));
    touch("1-4-0123.wav");
    rec->releaseNewMessage(next);
    rec->checkMessages();
    EXPECT_EQ(newCounter(), "04");
}

TEST_F(RecordsTest, CountersStopAt98AndNeverCountNumber99)
{
    // Number 99 exists on disk, yet the counter stops at 98. With those 98 places taken, reserving
    // gives an empty path.
    for (int k = 1; k <= 99; ++k)
        touch(QStringLiteral("1-%1-c.wav").arg(k));
    for (int k = 1; k <= 9; ++k)
        touch(QStringLiteral("2-%1-c.wav").arg(k));
    rec->checkMessages();
    EXPECT_EQ(newCounter(), "98");
    EXPECT_EQ(oldCounter(), "09");
    EXPECT_EQ(rec->reserveNewMessage("0123"), "");
    // As text, 2-10 sorts before 2-2, so the step from 09 to 10 shows that the numbers are what
    // counts.
    touch("2-10-c.wav");
    rec->checkMessages();
    EXPECT_EQ(oldCounter(), "10");
}

TEST_F(RecordsTest, NewCallsCounterShowsTwoDigitsAndResets)
{
    // Longer counts keep their first two digits, so 123 shows as 12, and shorter ones are padded,
    // so 7 shows as 07.
    rec->showNewCalls(123);
    EXPECT_EQ(newCallsCounter(), "12");
    rec->showNewCalls(7);
    EXPECT_EQ(newCallsCounter(), "07");
    rec->resetNewCalls();
    EXPECT_EQ(newcallcount, 0);
    EXPECT_EQ(newCallsCounter(), "00");
}

TEST_F(RecordsTest, MissingDigitPicturesLeaveTheImagesAsTheyWere)
{
    rec->showNewCalls(45);
    ASSERT_EQ(newCallsCounter(), "45");
    const QImage four = images[4]->pixmap().toImage(), five = images[5]->pixmap().toImage();
    QFile::remove(folder.file("digits/0.gif"));
    rec->showNewCalls(3);
    EXPECT_EQ(images[4]->pixmap().toImage(), four); // 0 cannot be loaded: the tens image keeps its 4
    EXPECT_NE(images[5]->pixmap().toImage(), five);
    // Only the right digit is checked, since the pair now mixes the old 4 with the new 3.
    EXPECT_EQ(newCallsCounter().right(1), "3");
}

TEST_F(RecordsTest, PlayingANewMessageMovesItToTheEndOfTheOldStore)
{
    touch("1-1-0123456.wav", "first");
    touch("1-2-Withheld.wav", "second");
    touch("1-3-.wav", "third");
    for (int k = 1; k <= 4; ++k)
        touch(QStringLiteral("2-%1-old.wav").arg(k));
    // A temp.wav from an earlier play has to give way to the new message's bytes. The sound runs
    // from this copy, so the message file itself can be renamed.
    touch("temp.wav", "previous");

    rec->playNewMessage();

    // The four old messages keep their places and the played one becomes number 5, while new
    // messages 2 and 3 move down to 1 and 2.
    EXPECT_EQ(wavs(), (QStringList{"1-1-Withheld.wav", "1-2-.wav", "2-1-old.wav", "2-2-old.wav", "2-3-old.wav",
                                   "2-4-old.wav", "2-5-0123456.wav", "space.wav", "temp.wav"}));
    EXPECT_EQ(folder.read("temp.wav"), "first");
    ASSERT_FALSE(sound.played().empty());
    EXPECT_EQ(sound.played().back().wavPath, folder.file("temp.wav"));
    ASSERT_TRUE(rec->display().isOpen());
    EXPECT_EQ(rec->display().numberLabel()->text(), "0123456");
    EXPECT_EQ(newCounter(), "02");
    EXPECT_EQ(oldCounter(), "05");
    EXPECT_EQ(newCallsCounter(), "00");
    EXPECT_EQ(newcallcount, 0);
    EXPECT_FALSE(busy);
    // The flag is set twice during one play and ends up false, so the next click is accepted.
    EXPECT_EQ(busyChanges, 2);
    EXPECT_TRUE(sayer.said.empty());

    rec->playNewMessage(); // the withheld caller shows the shipped picture
    EXPECT_EQ(rec->display().photoPicture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(folder.file("withheld.gif")).convertToFormat(QImage::Format_ARGB32));
    rec->playNewMessage(); // an empty caller field
    EXPECT_EQ(rec->display().numberLabel()->text(), "");
    // The three plays filled old places 5, 6 and 7, and an empty caller leaves nothing between the
    // last hyphen and ".wav".
    EXPECT_TRUE(QFile::exists(folder.file("2-7-.wav")));
    EXPECT_EQ(sound.played().size(), 3u);
}

TEST_F(RecordsTest, NothingToPlayOnlySaysSo)
{
    // A count above zero shows that having nothing to play neither resets the new calls nor
    // touches the busy flag.
    newcallcount = 5;
    rec->showNewCalls(5);
    rec->playNewMessage();
    rec->playOldMessage();
    EXPECT_EQ(sayer.said, (std::vector<QString>{"You dont have any new messages!", "You dont have any old messages waiting!"}));
    EXPECT_EQ(newcallcount, 5);
    EXPECT_EQ(newCallsCounter(), "05");
    EXPECT_EQ(busyChanges, 0);
    EXPECT_TRUE(sound.played().empty());
}

TEST_F(RecordsTest, ClicksWhileBusyChangeNothingAndSayNothing)
{
    touch("1-1-a.wav");
    touch("2-1-b.wav");
    busy = true;
    rec->playNewMessage();
    rec->playOldMessage();
    EXPECT_TRUE(sayer.said.empty());
    EXPECT_TRUE(dialogs.shown().empty());
    // No temp.wav appears in the list, so the refused clicks did not even copy a message.
    EXPECT_EQ(wavs(), (QStringList{"1-1-a.wav", "2-1-b.wav", "space.wav"}));
}

TEST_F(RecordsTest, AFullOldStoreKeepsThePlayedMessageNew)
{
    touch("1-1-a.wav", "a");
    touch("1-2-b.wav", "b");
    // With 98 old messages the store is full, because place 99 is not used; the new message must
    // then keep its name and its place.
    for (int k = 1; k <= 98; ++k)
        touch(QStringLiteral("2-%1-c.wav").arg(k));
    rec->playNewMessage();
    EXPECT_EQ(folder.read("1-1-a.wav"), "a");
    EXPECT_EQ(folder.read("1-2-b.wav"), "b");
    EXPECT_FALSE(QFile::exists(folder.file("2-99-a.wav")));
    EXPECT_EQ(newCounter(), "02");
    EXPECT_FALSE(busy);
    ASSERT_EQ(dialogs.shown().size(), 1u); // told even with the character switched off
    EXPECT_EQ(dialogs.shown()[0].text, "I couldn`t move that message to your old messages, so it stays new.");
}

TEST_F(RecordsTest, DeletingAnOldMessageEndsItsSoundAndClosesUpTheStore)
{
    touch("2-1-a.wav", "a");
    touch("2-2-b.wav", "b");
    touch("2-3-c.wav", "c");
    dialogs.answerMessage(platform::MsgResult::Yes);
    rec->playOldMessage();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Delete?");
    EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(dialogs.shown()[0].text, "Would you like to delete this voice message? Selecting no will place the wave "
                                       "file on to your desktop for future listening.");
    // Deleting starts space.wav after the message, which takes over from the message's sound.
    ASSERT_EQ(sound.played().size(), 2u);
    EXPECT_EQ(sound.played()[0].wavPath, folder.file("temp.wav"));
    EXPECT_EQ(sound.played()[1].wavPath, folder.file("space.wav"));
    // Messages b and c move down to 1 and 2, while temp.wav still holds the deleted message's
    // audio.
    EXPECT_EQ(wavs(), (QStringList{"2-1-b.wav", "2-2-c.wav", "space.wav", "temp.wav"}));
    EXPECT_EQ(folder.read("temp.wav"), "a");
    EXPECT_EQ(oldCounter(), "02");
    EXPECT_EQ(newCallsCounter(), "00");
    EXPECT_FALSE(rec->display().isOpen());
}

TEST_F(RecordsTest, KeepingAnOldMessageMovesItToTheFirstFreeDesktopName)
{
    touch("2-1-a.wav", "a");
    touch("2-2-b.wav", "b");
    touch("windows/desktop/message1.wav");
    // Names are compared without regard to case, so Message2.WAV takes number 2 even on a file
    // system that tells the two apart, and the first free name is message3.wav.
    touch("windows/desktop/Message2.WAV");
    dialogs.answerMessage(platform::MsgResult::No);
    rec->playOldMessage();
    EXPECT_EQ(folder.read("windows/desktop/message3.wav"), "a");
    EXPECT_EQ(wavs(), (QStringList{"2-1-b.wav", "space.wav", "temp.wav"}));
    ASSERT_EQ(sound.played().size(), 1u);
    // Keeping a message lets its sound play on, unlike deleting, so there is one play and it was
    // not stopped.
    EXPECT_FALSE(sound.played()[0].stopped);
}

TEST_F(RecordsTest, AMessageThatCannotBeKeptStaysOldMessageOne)
{
    touch("2-1-a.wav", "a");
    touch("2-2-b.wav", "b");
    // With no desktop folder the message cannot be moved there, and both old messages must keep
    // their numbers and content.
    QDir(folder.file("windows/desktop")).removeRecursively();
    dialogs.answerMessage(platform::MsgResult::No);
    rec->playOldMessage();
    EXPECT_EQ(folder.read("2-1-a.wav"), "a");
    EXPECT_EQ(folder.read("2-2-b.wav"), "b");
    EXPECT_EQ(oldCounter(), "02");
    EXPECT_EQ(sayer.said.size(), 1u);
    // The first box is the delete question, the second tells the user that the move failed.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, "I couldn`t put that message on your desktop, so it stays in your old messages.");
    EXPECT_FALSE(busy);
}

TEST_F(RecordsTest, KeptMessageNumberIs1001WhenAllThousandExist)
{
    // Takes message1.wav to message1000.wav, which leaves 1001 as the lowest number not in use.
    for (int k = 1; k <= 1000; ++k)
        touch(QStringLiteral("windows/desktop/message%1.wav").arg(k));
    EXPECT_EQ(rec->playback().keptMessageNumber(), 1001);
}
