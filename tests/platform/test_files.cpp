/*
 * Checks file access that ignores the case of names, as on Windows, on a disk that may hold
 * another spelling. Lookups return the spelling found on disk, and appending goes through the same
 * kind of match, so a second spelling does not start a second file. The other tests cover
 * replacing a file through a scratch file, and cleaning outside text before it becomes part of a
 * name or a line.
 */
#include "platform/Files.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using platform::Files;

TEST(Files, FindsAnExistingFileWhateverTheCaseOfItsName)
{
    TempFolder tmp;
    tmp.write("Pics/Withheld.GIF", "gif");
    // Folder and file name both differ in case here, so each part of the path has to be matched.
    EXPECT_EQ(Files::findExisting(tmp.file("pics/WITHHELD.gif")).value_or(""), tmp.file("Pics/Withheld.GIF"));
    EXPECT_FALSE(Files::findExisting(tmp.file("Pics/default.gif")).has_value());
    // A new file is created with the name as given.
    EXPECT_EQ(Files::resolve(tmp.file("Pics/New.gif")), tmp.file("Pics/New.gif"));

    // The exact spelling wins when both exist.
    tmp.write("Pics/withheld.gif", "exact");
    EXPECT_EQ(Files::findExisting(tmp.file("Pics/withheld.gif")).value_or(""), tmp.file("Pics/withheld.gif"));
}

TEST(Files, ListsAPatternWithoutRegardToCase)
{
    TempFolder tmp;
    for (const char* n : {"1-3-555.WAV", "1-3-.wav", "1-30-1.wav", "2-3-555.wav", "1-3-x.txt"})
        tmp.write(n, "x");
    // The * also matches nothing, as in "1-3-.wav", while "1-30-1.wav" fails at the second dash.
    EXPECT_EQ(Files::listPattern(tmp.path(), "1-3-*.wav"), (QStringList{"1-3-.wav", "1-3-555.WAV"}));
    EXPECT_EQ(Files::listPattern(tmp.path(), "1-?0-*.WAV"), (QStringList{"1-30-1.wav"}));
    EXPECT_TRUE(Files::listPattern(tmp.file("missing"), "*").isEmpty());
}

TEST(Files, AppendsCrLfLinesAndReadsThemBack)
{
    TempFolder tmp;
    ASSERT_TRUE(Files::appendLine(tmp.file("calls.txt"), "first"));
    ASSERT_TRUE(Files::appendLine(tmp.file("CALLS.TXT"), "second")); // the existing file, whatever the case
    EXPECT_EQ(tmp.read("calls.txt"), QByteArray("first\r\nsecond\r\n"));
    EXPECT_EQ(Files::readLines(tmp.file("calls.txt")), (QStringList{"first", "second"}));
    // A missing file is created, a missing folder is not.
    EXPECT_FALSE(Files::appendLine(tmp.file("no/such/folder/x.txt"), "x"));
}

TEST(Files, ReplacesAFileAtomicallyThroughTheNamedScratchFile)
{
    TempFolder tmp;
    tmp.write("directory.ini", "old\r\n");
    tmp.write("tempdir.txt", "left from before");
    // The scratch file's old content must not end up in the target.
    ASSERT_TRUE(Files::replaceAtomically(tmp.file("directory.ini"), "new\r\n", tmp.file("tempdir.txt")));
    EXPECT_EQ(tmp.read("directory.ini"), QByteArray("new\r\n"));
    EXPECT_FALSE(QFile::exists(tmp.file("tempdir.txt")));

    // A target that cannot be written is left as it was and the failure is reported.
    EXPECT_FALSE(Files::replaceAtomically(tmp.file("missing/x.ini"), "x"));
    EXPECT_EQ(tmp.read("directory.ini"), QByteArray("new\r\n"));
}

TEST(Files, OutsideTextCannotNameAFolderOrForgeALine)
{
    EXPECT_EQ(Files::safeNamePart("../../etc/passwd"), QString(".._.._etc_passwd"));
    // Dots survive next to other text, but a name of just ".." would mean the parent folder, so
    // they are replaced too.
    EXPECT_EQ(Files::safeNamePart(".."), QString("__"));
    EXPECT_EQ(Files::safeNamePart("0123\\4"), QString("0123_4"));
    // CR and LF become one blank each, hence the two blanks.
    EXPECT_EQ(Files::singleLine("Bob\r\nWithheld, on x"), QString("Bob  Withheld, on x"));
}

TEST(Files, JoinsWindowsStyleTails)
{
    EXPECT_EQ(Files::join("/p", "\\digits\\3.gif"), QString("/p/digits/3.gif"));
    EXPECT_EQ(Files::join("/p/", "default.gif"), QString("/p/default.gif"));
}
