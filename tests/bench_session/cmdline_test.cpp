// The command-line tokenizer: words, lines of text and option files to keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "session/tb_cmdline.h"
#include "session_fixture.h"

namespace {

// Writes the list as key[argument] items in order, so one string comparison covers keys, arguments
// and sequence.
std::string keysOf(const tbCommandList& list)
{
    std::string s;
    for (tbCommandList::iterator it = list.begin(); it != list.end(); ++it)
        s += std::string(1, it->key) + "[" + it->arg.c_str() + "] ";
    return s;
}

std::string wordsToKeys(const std::vector<std::string>& words)
{
    // setArgs() takes writable char pointers, as main() gets them. They point into the strings of
    // copy, which must stay unchanged in size while argv is in use. No program name goes in front:
    // the first word is already parsed.
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& w : copy)
        argv.push_back(&w[0]);
    tbCommandList list;
    list.setArgs((int)argv.size(), argv.data());
    return keysOf(list);
}

std::string lineToKeys(const char* text)
{
    tbCommandList list;
    list.setArgs(text);
    return keysOf(list);
}

}  // namespace

TEST(TbCommandList, WordsToKeys)
{
    struct Case {
        std::vector<std::string> words;
        const char* keys;
    };
    // A key word is a dash or slash, the key character and its argument. If the argument is empty
    // or a lone + or -, the next word is appended, so "-f-" and "AES" give -AES, while "-f=AES" is
    // complete and "GCM" is dropped. A following word that is itself a key word isn't taken, so
    // "-N" stays empty before "-5".
    const Case cases[] = {
        {{"-fAES"}, "f[AES] "},
        {{"-f", "AES"}, "f[AES] "},
        {{"-f-", "AES"}, "f[-AES] "},
        {{"-f=AES", "GCM"}, "f[=AES] "},
        {{"/h"}, "h[] "},
        {{"-B", "-r"}, "B[] r[] "},
        {{"-q+"}, "q[+] "},
        // A path after a key is a key of its own; an absolute path must be attached.
        {{"-o", "/tmp/out.txt"}, "o[] t[mp/out.txt] "},
        {{"-f", "-"}, "f[-] "},
        {{"-N", "-5"}, "N[] 5[] "},
        {{"--"}, "-[] "},
        {{"-fAES", "CBC"}, "f[AES] "},
        {{"-e+", "x"}, "e[+x] "},
        // Words that are no key words are dropped with the word they took.
        {{"x", "y", "-B"}, "B[] "},
        {{"-"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsToKeys(c.words), c.keys) << c.keys;
}

TEST(TbCommandList, LinesToKeys)
{
    // Quotes keep the blank inside the argument, whether they enclose the whole word or just the
    // part after the key.
    EXPECT_EQ(lineToKeys("\"-nmy title\""), "n[my title] ");
    EXPECT_EQ(lineToKeys("-n\"my title\""), "n[my title] ");
    EXPECT_EQ(lineToKeys("-B;-r\t-u\r\n-LP"), "B[] r[] u[] L[P] ");
    EXPECT_EQ(lineToKeys(" -fa\"b\"\"c\"d"), "f[a] ");
    // The quoted word a"b""c"d splits into a, b"c and d: only the first is a key's argument.
    tbStringList words;
    tbString("a\"b\"\"c\"d").parse(words, tbString(" \";\t\r\n"));
    std::string joined;
    for (tbStringList::iterator it = words.begin(); it != words.end(); ++it)
        joined += std::string(it->c_str()) + "|";
    EXPECT_EQ(joined, "a|b\"c|d|");
    EXPECT_EQ(lineToKeys(""), "");
}

TEST(TbCommandList, LastOccurrenceAndPresence)
{
    tbCommandList list;
    list.setArgs("-pA -pB -f x");
    tbString arg("unchanged");
    // The list keeps both -p entries, and the last one wins.
    EXPECT_TRUE(list.getArg('p', arg));
    EXPECT_STREQ(arg.c_str(), "B");
    EXPECT_TRUE(list.isKey('f'));
    EXPECT_FALSE(list.isKey('z'));
    arg = "unchanged";
    // A missing key leaves the argument unwritten, so a caller can preset a default.
    EXPECT_FALSE(list.getArg('z', arg));
    EXPECT_STREQ(arg.c_str(), "unchanged");
    EXPECT_TRUE(list.setArg('u', "sum"));
    // setArg() doesn't overwrite: u is already present, so the call returns false and "sum" stays.
    EXPECT_FALSE(list.setArg(tbString("u"), "x"));
    EXPECT_EQ(keysOf(list), "p[A] p[B] f[x] u[sum] ");
}

TEST(TbCommandList, OptionFileIsSplicedWhereItsKeyStood)
{
    const std::string dir = freshDir("optfile");
    std::ofstream(dir + "/opts") << "-B\n-fAES\n";
    std::ofstream(dir + "/empty") << "";
    tbSessionPaths::m_inDir = (dir + "/").c_str();
    tbCommandList list;
    list.setArgs("-r -u");
    tbCommandList::iterator second = list.begin();
    ++second;
    // New keys go in front of the given position: second stands on -u, so B and f land between r
    // and u. An empty file succeeds without adding keys, unlike a missing one.
    EXPECT_TRUE(list.insertFromFile("opts", second));
    EXPECT_TRUE(list.insertFromFile("empty", list.end()));
    EXPECT_EQ(keysOf(list), "r[] B[] f[AES] u[] ");
    EXPECT_FALSE(list.insertFromFile("missing", list.end()));
    tbSessionPaths::m_inDir = "";
}
