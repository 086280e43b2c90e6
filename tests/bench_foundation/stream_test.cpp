/*
 * Checks the output stream that filters messages by level, the input stream that reads lines, and
 * the way both open files. A tbOStream is a list of attached streams with an output mask and a
 * stack of message levels: text goes out when the current level has a bit in the mask, and a
 * restore returns to the level before. The file tests cover failure reports, line reading and the
 * directory in which a name is resolved.
 */
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "capture.h"
#include "foundation/tb_stream.h"
#include "foundation/tb_paths.h"

TEST(TbOStream, LevelsAgainstTheOutputMask)
{
    tbOStream s;
    CapturedFile file;
    s.push_back(&file.out());
    EXPECT_EQ(s.m_outLevel, 1);
    EXPECT_EQ(s.m_msgLevel, MSG_PERF);

    s << "perf ";  // level 4 against mask 1
    // The error level has its bit in mask 1, so both the word and the number pass. The restore
    // goes back to MSG_PERF, which hides the next text again.
    s << MSG_ERROR << "error " << 42 << MSG_RESTORE;
    s << "perf again ";
    EXPECT_EQ(file.text(), "error 42");

    s.setOutLevel(3);
    s << MSG_WARNING << "|warning" << MSG_RESTORE;
    // A refused beginMessage leaves the stack alone, so it needs no endMessage.
    EXPECT_FALSE(s.beginMessage(MSG_PERF));
    EXPECT_TRUE(s.m_levelStack.empty());
    EXPECT_EQ(s.m_msgLevel, MSG_PERF);
    EXPECT_EQ(file.text(), "error 42|warning");

    // Numeric test for beginMessage, bitwise test for showing.
    s.setOutLevel(0x17);
    // MSG_INFO is not above 0x17 as a number, so the message begins, but 0x17 lacks its bit, so
    // the text stays hidden. The level was pushed and endMessage has to take it off.
    EXPECT_TRUE(s.beginMessage(MSG_INFO));
    s << "|info";
    s.endMessage();
    EXPECT_EQ(file.text(), "error 42|warning");
    // The file is declared after s and destroyed before it, so its stream is taken out of the list
    // while both exist.
    s.erase(s.begin());
}

TEST(TbOStream, RestoreReturnsToThePreviousLevel)
{
    tbOStream s;
    s << MSG_DATA;
    // The stack now holds MSG_PERF and MSG_DATA, which the restores take off from the top.
    s << MSG_ERROR << MSG_RESTORE_FLUSH;
    EXPECT_EQ(s.m_msgLevel, MSG_DATA);
    s << MSG_RESTORE;
    EXPECT_EQ(s.m_msgLevel, MSG_PERF);
    s << MSG_RESTORE;  // empty stack
    EXPECT_EQ(s.m_msgLevel, MSG_ERROR);

    tbOStream t;
    t.setMsgLevel(MSG_WARNING);
    t.restoreMsgLevel();
    t.restoreMsgLevel();
    EXPECT_EQ(t.m_msgLevel, MSG_ERROR);
}

TEST(TbOStream, LetterMasks)
{
    auto mask = [](const char* letters) {
        OutputLevel m = 0;
        for (const char* p = letters; *p; ++p)
            m |= tbOutputLevelOfLetter(*p);
        return m;
    };
    EXPECT_EQ(mask("E"), 1);
    // A letter also brings lower levels: W gives 3, which is 2 for itself and 1 for errors.
    EXPECT_EQ(mask("W"), 3);
    EXPECT_EQ(mask("P"), 7);
    EXPECT_EQ(mask("IT"), 0x1F);
    EXPECT_EQ(mask("M"), 0x27);
    EXPECT_EQ(mask("DATA"), 0x57);
    EXPECT_EQ(mask("xyz"), 0);
}

TEST(TbOStream, AttachedFilesGetTheFilteredTextAndAreFlushed)
{
    TempDir dir;
    tbOStream s;
    ASSERT_TRUE(s.addStream(dir.path("copy.txt").c_str(), false));
    s << MSG_ERROR << "shown\n" << MSG_RESTORE_FLUSH;
    s << "hidden\n";
    EXPECT_EQ(readFile(dir.path("copy.txt")), "shown\n");  // flushed without closing
    s.close();
    // With true the file keeps its text and the new text is added after it.
    ASSERT_TRUE(s.addStream(dir.path("copy.txt").c_str(), true));
    s << MSG_ERROR << "appended\n" << MSG_RESTORE;
    s.close();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(readFile(dir.path("copy.txt")), "shown\nappended\n");
}

TEST(TbOStream, UnopenableFilesAreReported)
{
    ConsoleCapture console(MSG_ERROR);
    tbOStream s;
    EXPECT_FALSE(s.addStream("/nonexistent-dir/x.txt", false));
    EXPECT_TRUE(s.empty());
    i_stream in("/nonexistent-dir/y.txt", 0x101, true);
    EXPECT_FALSE(in.isOpen());
    // The last argument asks for a report, so this failure prints nothing and five failed opens
    // give four lines.
    i_stream quiet("/nonexistent-dir/z.txt", 0x101, false);
    o_stream unnamed("", 0x102, true);
    // Bits 1 and 2 choose "to read" and "to write"; with neither the report ends after the name.
    io_stream neither("/tmp", 0x100, true);
    EXPECT_FALSE(neither.isOpen());
    EXPECT_EQ(console.text(),
              "-- Can't open file /nonexistent-dir/x.txt to write: \n"
              "-- Can't open file /nonexistent-dir/y.txt to read: \n"
              "-- Can't open file. Wrong filename (NULL)  to write: \n"
              "-- Can't open file /tmp: \n");
}

TEST(IStream, GetLine)
{
    TempDir dir;
    std::string longLine(1200, 'x');
    // If the line is read in pieces of 511 characters, A ends the first piece and B starts the
    // second, so a character lost or doubled at the joint would show.
    longLine[510] = 'A';
    longLine[511] = 'B';
    writeFile(dir.path("in.txt"), "first\n\n" + longLine + "\nwin\r\nlast");
    i_stream in(dir.path("in.txt").c_str(), 0x101, true);
    ASSERT_TRUE(in.isOpen());
    const char* expected[] = {"first", "", longLine.c_str(), "win\r", "last"};
    tbString line;
    for (const char* e : expected) {
        ASSERT_TRUE(in.getline(line));
        EXPECT_STREQ(line.c_str(), e);
    }
    // A failed read has to empty the string, not leave the old text.
    line = "stale";
    EXPECT_FALSE(in.getline(line));
    EXPECT_STREQ(line.c_str(), "");

    // A line of exactly 511 characters and its line feed.
    writeFile(dir.path("edge.txt"), std::string(511, 'y') + "\nz\n");
    i_stream edge(dir.path("edge.txt").c_str(), 0x101, true);
    ASSERT_TRUE(edge.getline(line));
    EXPECT_EQ(line.length(), 511);
    // The line feed after 511 characters must not come back as an empty line of its own.
    ASSERT_TRUE(edge.getline(line));
    EXPECT_STREQ(line.c_str(), "z");
    EXPECT_FALSE(edge.getline(line));

    i_stream closed("", 0x101, false);
    EXPECT_FALSE(closed.getline(line));
}

TEST(IoStream, NamesResolveInTheOutputDirectoryUnlessUsedAsIs)
{
    TempDir out, cwd;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    tbString savedOut = tbSessionPaths::m_outDir;
    tbSessionPaths::m_outDir = out.path().c_str();
    {
        o_stream a("resolved.txt", 2, true);
        a << tbString("a");
        // The 0x100 bit keeps the name as given, so the file lands in the current directory; mode
        // 2 alone uses the output directory.
        o_stream b("asis.txt", 0x102, true);
        b << tbString("b");
        o_stream bin("bin.dat", 2 | 8, true);
        EXPECT_TRUE(bin.isOpen());
    }
    tbSessionPaths::m_outDir = savedOut;
    EXPECT_EQ(readFile(out.path("resolved.txt")), "a");
    EXPECT_EQ(readFile(cwd.path("asis.txt")), "b");
    EXPECT_EQ(readFile(out.path("bin.dat")), "");
    EXPECT_EQ(readFile(cwd.path("resolved.txt")), "<missing>");
    // Leaves the temporary directory before its object goes out of scope.
    ASSERT_EQ(chdir(saved), 0);
}
