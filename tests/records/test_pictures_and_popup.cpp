/*
 * Checks how a caller's picture is found, shown in the popup and kept in step with the list in
 * piclist.txt. The button tests put a number into phoneNumberBox, click, and then compare the
 * files in the temporary folder, the sentence said and the message shown. A file chosen in a
 * dialog has to be queued in dialogs before the click; without an answer the dialog counts as
 * cancelled. The popup closes by the virtual clock, so the test advances time instead of waiting.
 */
#include "RecordsFixture.h"

TEST_F(RecordsTest, PictureRuleFallsBackToDefaultAndNeverLeavesTheFolder)
{
    touch("0123.gif", pngOf(10, 10, Qt::red));
    touch("broken.gif", "not a picture");
    EXPECT_EQ(rec->pictureOf("0123"), folder.file("0123.gif"));
    EXPECT_EQ(rec->pictureOf("broken"), folder.file("default.gif"));
    EXPECT_EQ(rec->pictureOf("missing"), folder.file("default.gif"));
    // The slash at the end of the prefix keeps a sibling folder with a longer name from passing.
    // The prefix alone would still accept a path that climbs out again further on, so the next
    // check rules out that step as well.
    EXPECT_TRUE(rec->pictures().callerPicture("../../etc/x").startsWith(folder.path() + "/"));
    EXPECT_FALSE(rec->pictures().callerPicture("../../etc/x").contains("/../"));
}

TEST_F(RecordsTest, PopupLaysItselfOutAroundThePictureAndClosesFifteenSecondsAfterCreation)
{
    records::CallerPopup& popup = rec->display();
    touch("narrow.gif", pngOf(100, 120, Qt::red));
    touch("wide.gif", pngOf(300, 200, Qt::blue));

    // The picture is narrower than the minimum, so window, photo and label take kMinWidthPx.
    // Heights stack: the label starts at y = 120, right under the 120 pixel picture, and the
    // window ends where the label does.
    ASSERT_TRUE(popup.setPicture(folder.file("narrow.gif")));
    popup.setCaption("<b>0123</b>");
    popup.show();
    EXPECT_EQ(popup.window()->width(), records::CallerPopup::kMinWidthPx);
    EXPECT_EQ(popup.photoPicture()->width(), records::CallerPopup::kMinWidthPx);
    EXPECT_EQ(popup.numberLabel()->width(), records::CallerPopup::kMinWidthPx);
    EXPECT_EQ(popup.numberLabel()->y(), 120);
    EXPECT_EQ(popup.window()->height(), 120 + popup.numberLabel()->height());
    // Plain text shows the caption's tags as characters; automatic detection could take them for
    // formatting.
    EXPECT_EQ(popup.numberLabel()->textFormat(), Qt::PlainText);

    // A new picture at 10000 ms does not restart the period: 10000 + 4999 leaves the popup open
    // and one more millisecond reaches 15000. The failed load in between returns false and keeps
    // the 300 pixel layout.
    clock.advance(10000);
    ASSERT_TRUE(popup.setPicture(folder.file("wide.gif")));
    EXPECT_FALSE(popup.setPicture(folder.file("missing.gif")));
    EXPECT_EQ(popup.window()->width(), 300);
    EXPECT_EQ(popup.photoPicture()->width(), 300);
    clock.advance(4999);
    EXPECT_TRUE(popup.isOpen());
    clock.advance(1);
    EXPECT_FALSE(popup.isOpen());

    rec->pictures().showCaller("nobody", "Unavailable"); // a new popup with a new period
    EXPECT_TRUE(popup.isOpen());
    EXPECT_EQ(popup.numberLabel()->text(), "Unavailable");
    // Both sides are brought to one format because QImage's comparison also takes the pixel format
    // into account.
    EXPECT_EQ(popup.photoPicture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(folder.file("default.gif")).convertToFormat(QImage::Format_ARGB32));
    rec->closePopup();
    EXPECT_FALSE(popup.isOpen());
    rec->closePopup();
}

TEST_F(RecordsTest, AddingAPictureCleansTheNumberCopiesPreviewsAndLists)
{
    const QString chosen = folder.write("elsewhere/face.gif", pngOf(50, 50, Qt::green));
    phoneNumberBox.setText("1-2-3");
    dialogs.answerFile(chosen);
    addPictureButton.click();
    EXPECT_EQ(phoneNumberBox.text(), "123");
    EXPECT_EQ(folder.read("123.gif"), folder.read("elsewhere/face.gif"));
    EXPECT_EQ(folder.read("piclist.txt"), "123\r\n");
    EXPECT_EQ(dialogs.shown().back().text, "Picture files (*.gif)|*.gif");
    ASSERT_TRUE(rec->display().isOpen());
    EXPECT_EQ(rec->display().numberLabel()->text(), "Preview");

    // 12-3 cleans to 123, which has been listed since the first click, so the check for duplicates
    // has to use the cleaned number.
    phoneNumberBox.setText("12-3");
    addPictureButton.click();
    EXPECT_EQ(sayer.said.back(), "There is already an association to this number!");
    EXPECT_EQ(dialogs.messageTexts().back(),
              "The phone number you entered already has a picture associated with it. Please DELETE this picture "
              "using the Delete button before you add a new one.");
    EXPECT_EQ(folder.read("piclist.txt"), "123\r\n");

    // Cleaning leaves no digit, so the number is refused, and the box keeps the typed text instead
    // of becoming empty.
    phoneNumberBox.setText("--");
    addPictureButton.click();
    EXPECT_EQ(sayer.said.back(), "Please enter a telephone number!");
    EXPECT_EQ(dialogs.shown().back().icon, platform::MsgIcon::Critical);
    EXPECT_EQ(phoneNumberBox.text(), "--");
}

TEST_F(RecordsTest, CancelledPictureDialogChangesNothingAndTellsNoFile)
{
    phoneNumberBox.setText("777");
    addPictureButton.click(); // first use, cancelled
    EXPECT_EQ(sayer.said.back(), "You did not select a file!");
    EXPECT_EQ(dialogs.messageTexts().back(), "You didn`t select a file. Please try again!");
    EXPECT_FALSE(QFile::exists(folder.file("piclist.txt")));

    const QString chosen = folder.write("elsewhere/face.gif", pngOf(20, 20, Qt::green));
    dialogs.answerFile(chosen);
    addPictureButton.click();
    phoneNumberBox.setText("888");
    addPictureButton.click(); // cancelled: the file chosen before is not taken again
    EXPECT_FALSE(QFile::exists(folder.file("888.gif")));
    EXPECT_EQ(folder.read("piclist.txt"), "777\r\n");
    EXPECT_EQ(sayer.said.back(), "You did not select a file!");
}

TEST_F(RecordsTest, DeletingRemovesOnlyThatNumbersEntryAndPicture)
{
    touch("piclist.txt", "23\r\n123\r\n456\r\n");
    touch("23.gif", pngOf(5, 5, Qt::red));
    touch("123.gif", pngOf(5, 5, Qt::red));
    // A scratch list left from earlier must not leak into the new list, and none may remain
    // afterwards.
    touch("templist.txt", "stale\r\n");
    phoneNumberBox.setText("2-3");
    deletePictureButton.click();
    EXPECT_EQ(folder.read("piclist.txt"), "123\r\n456\r\n"); // 123 holds 23 but is another number
    EXPECT_FALSE(QFile::exists(folder.file("23.gif")));
    EXPECT_TRUE(QFile::exists(folder.file("123.gif")));
    EXPECT_FALSE(QFile::exists(folder.file("templist.txt")));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dialogs.shown().empty());

    phoneNumberBox.setText("999");
    deletePictureButton.click();
    EXPECT_EQ(sayer.said.back(), "The number you entered does not have a picture associated with it!");
    EXPECT_EQ(dialogs.messageTexts().back(), "The number you entered doesn`t have a picture associated with it, sorry");

    phoneNumberBox.setText("456");
    deletePictureButton.click();
    phoneNumberBox.setText("123");
    deletePictureButton.click();
    EXPECT_EQ(folder.read("piclist.txt"), "");
    nextPictureButton.click(); // an empty list: browsing does nothing
    EXPECT_EQ(phoneNumberBox.text(), "123");
    EXPECT_FALSE(rec->display().isOpen());
}

TEST_F(RecordsTest, BrowsingStepsThroughTheListWithoutWrapping)
{
    touch("piclist.txt", "111\r\n222\r\n333\r\n");
    touch("111.gif", pngOf(5, 5, Qt::red));
    // A case holds the typed text, the direction and the expected number. A number outside the
    // list counts as standing on the first entry: from 999, previous gives 111 and next gives 222.
    struct Case {
        QString box;
        bool next;
        QString shown;
    } cases[] = {
        {"111", false, "111"}, {"333", true, "333"}, {"222", true, "333"},
        {"222", false, "111"}, {"999", false, "111"}, {"999", true, "222"},
        {"2-2-2", true, "333"},
    };
    for (const Case& c : cases) {
        phoneNumberBox.setText(c.box);
        (c.next ? nextPictureButton : previousPictureButton).click();
        EXPECT_EQ(phoneNumberBox.text(), c.shown) << c.box.toStdString();
        ASSERT_TRUE(rec->display().isOpen());
        EXPECT_EQ(rec->display().numberLabel()->text(), c.shown);
    }
    // The file is replaced behind the running object, so the click has to read it again: in the
    // old list, next from 111 would lead to 222.
    touch("piclist.txt", "111\r\n");
    phoneNumberBox.setText("111");
    nextPictureButton.click();
    EXPECT_EQ(phoneNumberBox.text(), "111");
}
