/*
 * Checks how a question to the program gets its answer: from the data list, the ini section, the
 * console or the caller's default, in falling priority. After a question m_source tells which of
 * them answered. The first test sets up every source and then uses them up step by step, so its
 * lines depend on their order. The others check that answers are written back to the ini file and
 * that the shared console stream survives being detached.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "foundation/tb_istream.h"
#include "foundation/tb_paths.h"

namespace {

// A console that answers with the lines of a file.
i_stream* consoleAnswering(const TempDir& dir, const std::string& lines)
{
    writeFile(dir.path("console.txt"), lines);
    return new i_stream(dir.path("console.txt").c_str(), 0x101, true);
}

// Catches what the prompts write straight to standard output.
class StdoutCapture {
public:
    // The body swaps the FILE pointer inside c_out, which needs m_file already built; it is, being
    // declared before m_saved. The destructor body puts the pointer back before m_file is
    // destroyed.
    StdoutCapture() : m_saved(c_out.m_file) { c_out.m_file = m_file.out().m_file; }
    ~StdoutCapture() { c_out.m_file = m_saved; }
    std::string text() { return m_file.text(); }

private:
    CapturedFile m_file;
    FILE* m_saved;
};

}  // namespace

TEST(TbIStream, SourcesInOrderOfPriority)
{
    TempDir dir;
    writeFile(dir.path("v.ini"), "[Tarvo]\nlen=64\nempty=\n[Other]\nlen=32\n");
    tbIStream in;
    EXPECT_EQ(in.m_source, 4);
    EXPECT_STREQ(in.m_section.c_str(), "Tarvo");
    ASSERT_TRUE(in.setIniFile(dir.path("v.ini").c_str(), false));
    // Two console lines serve three prompts: the first reads 4, the second an empty line, the
    // third meets the end of the input.
    in.setIStream(consoleAnswering(dir, "4\n\n"));
    in.m_dataList.set("len=16");

    StdoutCapture out;
    // The ini section says 64 and the default is 8, so 16 shows that the data list wins, without a
    // prompt.
    EXPECT_STREQ(in.getItemValue("len", "8", "Data length", "").c_str(), "16");
    EXPECT_EQ(in.m_source, 3);
    EXPECT_EQ(out.text(), "");

    in.m_dataList.set("len", "");
    in.m_dataList.set("other", "1");
    tbDataList fresh;
    EXPECT_STREQ(in.getItemValue("other", "8", "", "").c_str(), "1");
    EXPECT_STREQ(in.getItemValue("len", "8", "", "").c_str(), "");  // an empty -d value is an answer
    EXPECT_EQ(in.m_source, 3);

    EXPECT_STREQ(in.getItemValue("empty", "8", "Prompt", "").c_str(), "4");  // empty ini entry: ask
    EXPECT_EQ(in.m_source, 1);
    EXPECT_STREQ(in.getItemValue("empty", "8", "", "").c_str(), "8");  // Enter alone
    EXPECT_EQ(in.m_source, 0);
    EXPECT_STREQ(in.getItemValue("empty", "9", "", "").c_str(), "9");  // end of input
    EXPECT_EQ(in.m_source, 0);
    // An empty prompt text is replaced by the name of the item.
    EXPECT_EQ(out.text(), "\n Prompt [8] = \n empty [8] = \n empty [9] = ");

    EXPECT_STREQ(in.setIniSection("Other").c_str(), "Tarvo");
    EXPECT_STREQ(in.getItemValue("width", "3", "", "").c_str(), "3");
    in.setIStream(nullptr);
    EXPECT_STREQ(in.getItemValue("width", "3", "", "").c_str(), "3");
    EXPECT_EQ(in.m_source, 0);
    in.m_dataList.set("len", "");
    // The false given to setIniFile above turns writing off.
    EXPECT_FALSE(in.iniWrite());
}

TEST(TbIStream, WritesEveryAnswerBackWithItsComment)
{
    TempDir dir;
    tbString savedIn = tbSessionPaths::m_inDir;
    tbSessionPaths::m_inDir = dir.path().c_str();
    {
        tbIStream in;
        ASSERT_TRUE(in.setIniFile("w.ini", true));  // in the input directory
        EXPECT_TRUE(in.iniWrite());
        in.m_dataList.set("len=16");
        in.getItemValue("len", "8", "", "16, 32");
        in.setIniSection("qelsFunc");
        in.getItemValue("mode", "fast", "", "fast, slow");
    }
    tbSessionPaths::m_inDir = savedIn;
    // The value written is the one answered, 16, not the default 8.
    EXPECT_EQ(readFile(dir.path("w.ini")), "\n[Tarvo]\nlen=16\t// 16, 32\n\n[qelsFunc]\nmode=fast\t// fast, slow\n");
}

TEST(TbIStream, NeverDeletesTheStandardInput)
{
    tbIStream in;
    in.setIStream(&c_in);
    in.setIStream(nullptr);
    in.setIStream(&c_in);
    EXPECT_EQ(in.m_console, &c_in);
    in.deleteIStream();
    EXPECT_EQ(in.m_console, nullptr);
    EXPECT_EQ(c_in.m_file, stdin);
}
