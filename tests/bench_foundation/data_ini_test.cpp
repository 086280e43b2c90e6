/*
 * Checks the name=value list and the ini file class, both in what they parse and in what they
 * save. An ini file opened for writing is saved by close or by its destructor, so the tests hold
 * it in an inner block and read the file after the brace. Each file test works in its own
 * temporary directory, which outlives the ini object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "foundation/tb_data.h"
#include "foundation/tb_inifile.h"

TEST(TbDataList, Pairs)
{
    // Text is cut at each '=' and trimmed, and only the first two pieces count, so n=a=b has the
    // value a. A leading '=' is skipped, which makes 5 the name in "=5"; blanks before it, as in "
    // =9" below, form an empty name instead.
    struct { const char* text; const char* name; const char* value; } cases[] = {
        {"n=5", "n", "5"}, {" n = 5 ", "n", "5"}, {"n=", "n", ""}, {"n", "n", ""},
        {"=5", "5", ""}, {"n=a=b", "n", "a"}, {"\"q\"=\"v\"", "\"q\"", "\"v\""},
    };
    for (auto& c : cases) {
        tbDataList list;
        list.set(c.text);
        tbString value("unset");
        EXPECT_TRUE(list.get(c.name, value)) << c.text;
        EXPECT_STREQ(value.c_str(), c.value) << c.text;
    }

    tbDataList list;
    list.set("n=1");
    list.set("m=2");
    list.set("n=3");
    list.set("  =9");  // no name: nothing
    tbString value("unset");
    EXPECT_TRUE(list.get("n", value));
    EXPECT_STREQ(value.c_str(), "3");
    // Names are case-sensitive, and a failed get leaves the output as it was.
    EXPECT_FALSE(list.get("N", value));
    EXPECT_STREQ(value.c_str(), "3");
    EXPECT_STREQ(list.find("m")->name.c_str(), "m");
    tbDataList::iterator it = list.find("m");
    ++it;
    EXPECT_STREQ(it->name.c_str(), "n");  // m, then the re-set n
    ++it;
    EXPECT_TRUE(it == list.end());
}

namespace {

// Covers the format's odd cases: a key before any section, a comment mark inside a value, a key
// without '=', brackets in a value, CR LF line ends and a section that appears twice.
const char kIni[] =
    "orphan=lost\n"
    "[A]  // first part\n"
    "path=c://dir\n"
    "k = v\n"
    "fast\n"
    "x = [1]\n"
    "len=16\n"
    " [ B ] \n"
    "\n"
    "\t// only a comment\r\n"
    "b=2\r\n"
    "[A]\n"
    "len=64\n"
    "more=yes\n";

}  // namespace

TEST(TbIniFile, ReadsTheFormat)
{
    TempDir dir;
    writeFile(dir.path("t.ini"), kIni);
    tbIniFile ini;
    ASSERT_TRUE(ini.open(dir.path("t.ini").c_str(), false));

    std::vector<std::string> sections;
    for (auto it = ini.m_sections.begin(); it != ini.m_sections.end(); ++it)
        sections.push_back((*it)->name.c_str());
    // The bracketed 1 in a value opens a section of its own. Sections keep the order of first
    // appearance, and the second [A] adds to the first.
    EXPECT_EQ(sections, (std::vector<std::string>{"A", "1", "B"}));

    EXPECT_STREQ(ini.read("A", "path", "-").c_str(), "c:");
    EXPECT_STREQ(ini.read("A", " k ", "-").c_str(), "v");
    // This is the value read gives for a key that stands on its line without '='.
    EXPECT_STREQ(ini.read("A", "fast", "-").c_str(), "~~~");
    EXPECT_STREQ(ini.read("1", "len", "-").c_str(), "16");  // after 'x = [1]' the section is 1
    EXPECT_STREQ(ini.read("1", "more", "-").c_str(), "-");   // the repeated [A] holds it
    EXPECT_STREQ(ini.read("A", "more", "-").c_str(), "yes");
    // The len=16 line went to section 1, so A has just the 64 from its second part.
    EXPECT_STREQ(ini.read("A", "len", "-").c_str(), "64");
    EXPECT_STREQ(ini.read("B", "b", "-").c_str(), "2");
    EXPECT_STREQ(ini.read("A", "orphan", "-").c_str(), "-");
    EXPECT_STREQ(ini.read("C", "b", "dflt").c_str(), "dflt");
    EXPECT_TRUE(ini.valueExist("A", "k"));
    EXPECT_FALSE(ini.valueExist("a", "k"));  // case matters
    EXPECT_TRUE(ini.sectionExist("B"));
}

TEST(TbIniFile, RepeatedKeysAndSplitting)
{
    TempDir dir;
    writeFile(dir.path("r.ini"), "[S]\nk=1\nj=2\n[T]\n[S]\nk=3\n");
    {
        tbIniFile ini;
        ASSERT_TRUE(ini.open(dir.path("r.ini").c_str(), true));
        ini.write("S", "new", "n", "the comment");
        // Rewriting a key changes its value in place and drops the comment given with it; only the
        // new key's comment reaches the file.
        ini.write("S", "j", "22", "ignored comment");
        ini.write("U", "   ", "v", "c");  // blank key: section only
        ini.write("V");
        // Without a value argument the text is saved as a line with no '='.
        ini.write("V", "bare line");
        ini.write("W", "gone", "1", "");
        ini.eraseSection("W");
        // Erasing what does not exist must have no effect, neither an error nor a new section.
        ini.eraseSection("missing");
        ini.deleteKey("S", "missing");
        ini.deleteKey("missing", "k");
    }
    // The repeated k takes its later value but stays ahead of j. Every section is saved after an
    // empty line, and the erased W leaves no trace.
    EXPECT_EQ(readFile(dir.path("r.ini")),
              "\n[S]\nk=3\nj=22\nnew=n\t// the comment\n"
              "\n[T]\n"
              "\n[U]\n"
              "\n[V]\nbare line\n");

    tbString line("  [ x ] y"), name;
    EXPECT_TRUE(tbIniFile::getSection(line, name));
    // The bracketed text comes back untrimmed, although the reader above stores [ B ] as B.
    EXPECT_STREQ(name.c_str(), " x ");
    EXPECT_FALSE(tbIniFile::getSection("] [", name));
    tbString key, value;
    // Splits at the first '=' only and keeps blanks, unlike tbDataList: the rest, with its second
    // '=', is the value.
    EXPECT_TRUE(tbIniFile::getValue(" a = b=c", key, value));
    EXPECT_STREQ(key.c_str(), " a ");
    EXPECT_STREQ(value.c_str(), " b=c");
}

TEST(TbIniFile, MissingFiles)
{
    TempDir dir;
    {
        ConsoleCapture console(MSG_ERROR);
        tbIniFile ini;
        EXPECT_FALSE(ini.open(dir.path("none.ini").c_str(), false));
        // Opened for reading only, so this write stays in memory and no file is created.
        ini.write("S", "k", "v", "");
        EXPECT_EQ(console.text(), "-- Can't open file " + dir.path("none.ini") + " to read: \n");
    }
    EXPECT_EQ(readFile(dir.path("none.ini")), "<missing>");

    {
        tbIniFile ini;
        // Opening a missing file for writing creates it empty at once.
        EXPECT_TRUE(ini.open(dir.path("new.ini").c_str(), true));
        EXPECT_EQ(readFile(dir.path("new.ini")), "");
        ini.write("S", "k", "v", "");
        ini.close();  // writes once; the destructor must not rewrite it empty
        EXPECT_EQ(readFile(dir.path("new.ini")), "\n[S]\nk=v\n");
    }
    EXPECT_EQ(readFile(dir.path("new.ini")), "\n[S]\nk=v\n");

    {
        ConsoleCapture console(MSG_ERROR);
        tbIniFile ini;
        EXPECT_FALSE(ini.open(dir.path("no/such/dir.ini").c_str(), true));
        // A failed open also turns writing off for this object.
        EXPECT_FALSE(ini.m_write);
        EXPECT_EQ(console.text(), "-- Can't open file " + dir.path("no/such/dir.ini") + " to write: \n");
    }
}
