/*
 * Checks what happens to the record files when they are rewritten, appended to or cannot be
 * written. Untouched lines keep their bytes, an append does not join an unfinished last line, and
 * a failed change leaves the data as it was and is told as failed. Failures are made by putting a
 * folder where the code wants a file, with a subfolder inside so that it is not empty.
 */
#include "RecordsFixture.h"

#include <QFileInfo>

TEST_F(RecordsTest, ARewriteKeepsTheBytesOfEveryOtherLineAndTheFilesPermissions)
{
    // An 8-bit code page line, a line with LF alone, and a last line without its end.
    const QByteArray latin1 = "0123,M\xfcller\r\n";
    // The byte 0xfc is not valid UTF-8 here, so a rewrite that decoded and encoded the text as
    // UTF-8 would change the line. Only Bob's line goes, and 789,Cy gains no line end.
    touch("directory.ini", latin1 + "456,Bob\n" + "789,Cy");
    // Access for the owner alone shows whether the rewrite carries the permissions over, since a
    // newly created file usually gets wider ones.
    QFile(folder.file("directory.ini")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    rec->loadContacts();
    contacts.setCurrentItem(contacts.findItems("Number: 456, Name: Bob", Qt::MatchExactly).value(0));
    deleteContactButton.click();
    EXPECT_EQ(folder.read("directory.ini"), latin1 + "789,Cy");
    // Qt reports the User flags for the current user in addition to the Owner flags that were set.
    EXPECT_EQ(QFile(folder.file("directory.ini")).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(sayer.said, std::vector<QString>{"Deleted"});
}

TEST_F(RecordsTest, AnAppendAfterALastLineWithoutItsEndStartsANewLine)
{
    touch("calls.txt", "old call");
    rec->logKeyedNumber("0123");
    EXPECT_TRUE(folder.read("calls.txt").startsWith("old call\r\n keyed - 0123, on "));

    touch("directory.ini", "1,A");
    // The two answers are taken in order, first the number and then the name.
    dialogs.answerInput("22");
    dialogs.answerInput("B");
    addContactButton.click();
    EXPECT_EQ(folder.read("directory.ini"), "1,A\r\n22,B\r\n");

    touch("piclist.txt", "33");
    phoneNumberBox.setText("44");
    dialogs.answerFile(folder.write("elsewhere/face.gif", pngOf(8, 8, Qt::blue)));
    addPictureButton.click();
    EXPECT_EQ(folder.read("piclist.txt"), "33\r\n44\r\n");
}

TEST_F(RecordsTest, ContactChangesThatDidNotHappenAreNeverReportedDone)
{
    QDir().mkpath(folder.file("directory.ini/x")); // cannot be appended to
    dialogs.answerInput("22");
    dialogs.answerInput("B");
    addContactButton.click();
    // The whole vector is compared, so a success said before or after the failure would also be
    // caught.
    EXPECT_EQ(sayer.said, std::vector<QString>{"I could not add that contact!"});
    EXPECT_EQ(dialogs.messageTexts().back(), "I couldn`t add that contact, because your contacts list could not be written.");
    QDir(folder.file("directory.ini")).removeRecursively();

    touch("directory.ini", "22,B\r\n");
    QDir().mkpath(folder.file("tempdir.txt/x")); // the scratch file cannot be made
    rec->loadContacts();
    contacts.setCurrentRow(0);
    deleteContactButton.click();
    EXPECT_EQ(sayer.said.back(), "I could not delete that contact!");
    EXPECT_EQ(dialogs.messageTexts().back(),
              "I couldn`t delete that contact, because your contacts list could not be rewritten.");
    // File and list widget must agree after the failure: the entry stays in both.
    EXPECT_EQ(folder.read("directory.ini"), "22,B\r\n");
    EXPECT_EQ(contacts.count(), 1);
}

TEST_F(RecordsTest, APictureIsReplacedOrRemovedOnlyWhenTheListAgrees)
{
    const QByteArray old = pngOf(6, 6, Qt::red);
    touch("55.gif", old);
    // A failed copy keeps the old picture and lists nothing.
    QDir().mkpath(folder.file("temppic.gif/x"));
    phoneNumberBox.setText("55");
    dialogs.answerFile(folder.write("elsewhere/new.gif", pngOf(9, 9, Qt::green)));
    addPictureButton.click();
    EXPECT_EQ(folder.read("55.gif"), old);
    EXPECT_FALSE(QFile::exists(folder.file("piclist.txt")));
    EXPECT_EQ(dialogs.messageTexts().back(), "I couldn`t copy that picture, so nothing was changed.");
    QDir(folder.file("temppic.gif")).removeRecursively();

    // Its own picture chosen through a link: nothing is copied over it, and it is listed.
    QFile::link(folder.file("55.gif"), folder.file("elsewhere/link.gif"));
    dialogs.answerFile(folder.file("elsewhere/link.gif"));
    addPictureButton.click();
    EXPECT_EQ(folder.read("55.gif"), old);
    EXPECT_EQ(folder.read("piclist.txt"), "55\r\n");

    // A list that cannot be rewritten keeps the picture.
    QDir().mkpath(folder.file("templist.txt/x"));
    // The picture may go only after the list has been rewritten; the other order would leave a
    // listed number without its picture when the rewrite fails.
    deletePictureButton.click();
    EXPECT_EQ(folder.read("55.gif"), old);
    EXPECT_EQ(folder.read("piclist.txt"), "55\r\n");
    EXPECT_EQ(dialogs.messageTexts().back(),
              "I couldn`t delete that picture, because your picture list could not be rewritten.");
    EXPECT_EQ(beeps, 0);
}
