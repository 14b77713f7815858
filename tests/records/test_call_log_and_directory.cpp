/*
 * Checks the call log in calls.txt and the contacts in directory.ini by writing those files
 * directly, acting through Records or its buttons, and comparing file bytes, list contents, spoken
 * texts and dialogs. Dialog answers are queued before the click that uses them, in the order the
 * questions come. Several tests change a file behind the program's back, since the list has to
 * follow the file and not what it showed before.
 */
#include "RecordsFixture.h"

#include "platform/Files.h"

namespace {

// Skipping empty parts keeps a trailing line break in the box from counting as an entry.
QStringList listLines(const QPlainTextEdit& box) { return box.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

QStringList contactItems(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

} // namespace

TEST_F(RecordsTest, CallsListShowsTheLogNewestFirstOrNoCallData)
{
    // A missing file and an empty one differ: the first gives the "No call data" text, the second
    // an empty box.
    rec->fillCallsList();
    EXPECT_EQ(calls.toPlainText(), "No call data");

    touch("calls.txt", "");
    rec->fillCallsList();
    EXPECT_EQ(calls.toPlainText(), "");

    touch("calls.txt", "A\r\nB\r\nC\r\n");
    calls.setPlainText("typed by the user");
    rec->fillCallsList();
    EXPECT_EQ(listLines(calls), (QStringList{"C", "B", "A"}));
}

TEST_F(RecordsTest, LoggedLinesCarryTheCallerTextDateAndTimeAndRefreshTheList)
{
    // An afternoon hour shows the 12-hour form: 14:05:09 has to come out as "2:05:09", with no
    // leading zero.
    clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(14, 5, 9)));
    // Each entry in the braces becomes a log line of its own, with the same date and time.
    rec->logCaller({"Withheld", "Unavailable"});
    rec->logKeyedNumber("");
    // The CR and the LF each turn into a space, hence the two spaces expected below; a caller's
    // text cannot start a second log line.
    rec->logCaller({"line one\r\nforged, on a date"});

    // Built from the system locale, as the long date differs between machines.
    const QString date = QLocale::system().toString(QDate(2026, 12, 18), QLocale::LongFormat);
    const QString time = QLocale::system().toString(QTime(14, 5, 9), "h:mm:ss AP");
    ASSERT_TRUE(time.startsWith("2:05:09 "));
    const QString when = ", on " + date + ", at " + time;
    EXPECT_EQ(folder.read("calls.txt"), ("Withheld" + when + "\r\nUnavailable" + when + "\r\n keyed - " + when +
                                         "\r\nline one  forged, on a date" + when + "\r\n").toUtf8());
    EXPECT_EQ(listLines(calls).first(), "line one  forged, on a date" + when);
    EXPECT_EQ(listLines(calls).size(), 4);
}

TEST_F(RecordsTest, ARefreshAlwaysShowsTheWholeLogWhateverHappenedToTheListOrTheFile)
{
    touch("calls.txt", "A\r\n");
    rec->fillCallsList();
    rec->logKeyedNumber("1");
    EXPECT_EQ(listLines(calls).size(), 2);
    calls.insertPlainText("typed"); // what the user types goes at the next refill
    rec->logKeyedNumber("2");
    EXPECT_EQ(listLines(calls).size(), 3);
    EXPECT_FALSE(calls.toPlainText().contains("typed"));
    const QByteArray longLine(300, 'w');
    touch("calls.txt", "X\r\n" + longLine + "\r\n"); // rewritten by someone else, and longer
    rec->callLog().fill(records::CallLog::Form::Refresh);
    EXPECT_EQ(listLines(calls), (QStringList{QString::fromLatin1(longLine), "X"}));
    touch("calls.txt", "no end"); // a refill after a line without its end
    rec->callLog().fill(records::CallLog::Form::Refresh);
    // The new entry must not run on into the unfinished "no end": two lines are expected, with the
    // older one last.
    rec->logKeyedNumber("3");
    EXPECT_EQ(listLines(calls).size(), 2);
    EXPECT_EQ(listLines(calls).last(), "no end");
}

TEST_F(RecordsTest, RefreshOfAMissingLogLeavesTheListEmpty)
{
    // Unlike fillCallsList(), a refresh with no file clears the box and does not put "No call
    // data" in it.
    calls.setPlainText("old");
    rec->callLog().fill(records::CallLog::Form::Refresh);
    EXPECT_EQ(calls.toPlainText(), "");
}

TEST_F(RecordsTest, ResetAsksAndDeletesOnlyOnYes)
{
    touch("calls.txt", "A\r\n");
    dialogs.answerMessage(platform::MsgResult::No);
    resetCallsButton.click();
    EXPECT_EQ(sayer.said, (std::vector<QString>{"Are you sure about this?"}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Are you sure you want to delete this information?");
    EXPECT_EQ(dialogs.shown()[0].title, "Warning!");
    EXPECT_EQ(dialogs.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(folder.read("calls.txt"), "A\r\n");
    // The box was never filled before the click, so answering No still reloads the list from the
    // untouched file.
    EXPECT_EQ(listLines(calls), QStringList{"A"});

    dialogs.answerMessage(platform::MsgResult::Yes);
    resetCallsButton.click();
    EXPECT_FALSE(QFile::exists(folder.file("calls.txt")));
    EXPECT_EQ(calls.toPlainText(), "No call data");
    // Logging after a reset creates the file again.
    rec->logKeyedNumber("123");
    EXPECT_TRUE(QFile::exists(folder.file("calls.txt")));
}

TEST_F(RecordsTest, LookupFindsTheFirstLineHoldingTheNumberAnywhere)
{
    // The first comma ends the number and later ones belong to the name. Matching covers the whole
    // line, ignores case and stops at the first hit, so "0123" gives Alice from 0123456 although
    // Carol has exactly that number. A line without a comma is returned whole. An empty name for
    // "888" still means found, while std::nullopt means not found, as for an empty number.
    touch("directory.ini", "0123456,Alice\r\n555,Bob, the builder\r\n0123,Carol\r\nnocomma 777\r\n888,\r\n");
    struct Case {
        QString number;
        std::optional<QString> name;
    } cases[] = {
        {"0123456", QString("Alice")}, {"0123", QString("Alice")}, {"555", QString("Bob, the builder")},
        {"BOB", QString("Bob, the builder")}, {"777", QString("nocomma 777")}, {"888", QString("")},
        {"999", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rec->lookupContact(c.number), c.name) << c.number.toStdString();
}

TEST_F(RecordsTest, AddCleansTheNumberAppendsAndReloadsTheSortedList)
{
    // The hyphen, space and comma are dropped to give 012345. A comma left in the number would end
    // the field early, whereas the one in the name may stay.
    dialogs.answerInput("01-23 4,5");
    dialogs.answerInput("Zed, Esq.");
    addContactButton.click();
    dialogs.answerInput("999");
    dialogs.answerInput("");
    addContactButton.click();
    dialogs.answerInput("1"); // too short: nothing asked further or stored
    addContactButton.click();

    EXPECT_EQ(folder.read("directory.ini"), "012345,Zed, Esq.\r\n999,\r\n");
    EXPECT_EQ(contactItems(contacts), (QStringList{"Number: 012345, Name: Zed, Esq.", "Number: 999, Name: "}));
    EXPECT_EQ(sayer.said, (std::vector<QString>{"Done", "Done"}));
    EXPECT_EQ(dialogs.shown()[1].text, "Please enter the name you wish to hear when 012345 calls you.");
    EXPECT_EQ(dialogs.shown()[1].title, "Enter name");
    // Two questions for each stored contact and one for the rejected number: 2 + 2 + 1.
    EXPECT_EQ(dialogs.shown().size(), 5u);
}

TEST_F(RecordsTest, DeleteRemovesOnlyTheContactsOwnLinesThroughTheScratchFile)
{
    // Numbers are compared whole and after cleaning: 2-3 counts as 23 and goes too, while 123 and
    // the 23 inside a name stay.
    touch("directory.ini", "23,Ann\r\n123,Ben\r\n456,Cy 23\r\n2-3,Ann again\r\n");
    // Old content of the scratch file must not end up in the rewritten directory.
    touch("tempdir.txt", "leftover\r\n");
    rec->loadContacts();
    ASSERT_EQ(contacts.count(), 4);
    // The row is looked up by its text because the list is sorted and need not follow the file's
    // order.
    contacts.setCurrentRow(contactItems(contacts).indexOf("Number: 23, Name: Ann"));
    deleteContactButton.click();
    EXPECT_EQ(folder.read("directory.ini"), "123,Ben\r\n456,Cy 23\r\n");
    EXPECT_FALSE(QFile::exists(folder.file("tempdir.txt")));
    EXPECT_EQ(contactItems(contacts), (QStringList{"Number: 123, Name: Ben", "Number: 456, Name: Cy 23"}));
    EXPECT_EQ(sayer.said, std::vector<QString>{"Deleted"});
}

TEST_F(RecordsTest, DeleteWithoutAHighlightedEntryOnlyShowsTheHint)
{
    touch("directory.ini", "23,Ann\r\n");
    rec->loadContacts();
    contacts.clearSelection();
    deleteContactButton.click();
    ASSERT_EQ(dialogs.messageTexts(),
              std::vector<QString>{"You must HIGHLIGHT an entry from your contacts list before you can delete it"});
    EXPECT_EQ(dialogs.shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(dialogs.shown()[0].title, "Orvanto");
    EXPECT_EQ(folder.read("directory.ini"), "23,Ann\r\n");
}

TEST_F(RecordsTest, DeleteOfAnEntryWithAnEmptyNumberRemovesOnlyThatEntry)
{
    // An empty text is contained in every line, so a match by containment would delete Ann as
    // well.
    touch("directory.ini", ",Nobody\r\n23,Ann\r\n");
    rec->loadContacts();
    contacts.setCurrentRow(contactItems(contacts).indexOf("Number: , Name: Nobody"));
    deleteContactButton.click();
    EXPECT_EQ(folder.read("directory.ini"), "23,Ann\r\n");
}
