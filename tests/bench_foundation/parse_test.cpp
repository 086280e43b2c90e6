/*
 * Checks how text is split into words and how numbers are translated to names and back. Splitting
 * has a form that fills a list and a form that fills two or three strings, and both return the
 * number of words found. The name tables are parallel arrays: a number and its name share an
 * index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

namespace {

// Runs the list form of parse and also checks, for each text, that the returned count equals the
// number of words stored.
std::vector<std::string> split(const char* text, const char* separators)
{
    tbStringList list;
    int n = tbString(text).parse(list, separators);
    std::vector<std::string> words;
    for (auto it = list.begin(); it != list.end(); ++it)
        words.push_back(it->c_str());
    EXPECT_EQ(n, (int)words.size());
    return words;
}

using Words = std::vector<std::string>;
// Having the quote among the separators is what turns quoting on; with a blank alone, as in
// PlainWords, quotes stay in the words.
const char kCommandLine[] = " \";\t\r\n";  // blank, quote, semicolon, tab, CR, LF

}  // namespace

TEST(TbParse, PlainWords)
{
    // Runs of separators, and those at either end, yield no empty words.
    EXPECT_EQ(split(";a;;b;", ";"), (Words{"a", "b"}));
    EXPECT_EQ(split("", ";"), Words{});
    EXPECT_EQ(split("1; 2;3", "; "), (Words{"1", "2", "3"}));
    EXPECT_EQ(split("say \"hi\"", " "), (Words{"say", "\"hi\""}));  // quotes are ordinary here
}

TEST(TbParse, QuotedWords)
{
    // Inside quotes a doubled quote stands for one quote. A quote also ends the word beside it
    // without a separator, an empty pair gives no word, and an unclosed quote runs to the end of
    // the text.
    struct { const char* text; Words words; } cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"a\"b", {"a", "b"}},
        {"b\"a\"", {"b", "a"}},
        {"\"\" z", {"z"}},
        {"\"abc", {"abc"}},
        {"-a;-b\t-c\r\n", {"-a", "-b", "-c"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(split(c.text, kCommandLine), c.words) << c.text;
}

TEST(TbParse, FirstWords)
{
    tbString k("x"), v("x"), w("x");
    // The count covers words that have no string to go to: three are found, two are stored.
    // Strings left without a word are emptied.
    EXPECT_EQ(tbString("k=v=w").parse(k, v, "="), 3);
    EXPECT_STREQ(k.c_str(), "k");
    EXPECT_STREQ(v.c_str(), "v");
    EXPECT_EQ(tbString("k").parse(k, v, "="), 1);
    EXPECT_STREQ(k.c_str(), "k");
    EXPECT_STREQ(v.c_str(), "");
    // The leading separator is skipped, so v lands in the first string.
    EXPECT_EQ(tbString("=v").parse(k, v, "="), 1);
    EXPECT_STREQ(k.c_str(), "v");
    EXPECT_EQ(tbString("1;2;3;4").parse(k, v, w, ";"), 4);
    EXPECT_STREQ(w.c_str(), "3");
    EXPECT_EQ(tbString("1").parse(k, v, w, ";"), 1);
    EXPECT_STREQ(w.c_str(), "");
}

TEST(TbNames, EnumAndFlagTranslations)
{
    const int nums[] = {1, 2, 4};
    const tbString numNames[] = {"one", "two", "four"};
    EXPECT_STREQ(tbString::enumString(2, nums, numNames, 3).c_str(), "two");
    EXPECT_STREQ(tbString::enumString(9, nums, numNames, 3).c_str(), "9");
    EXPECT_STREQ(tbString::flagString(0, nums, numNames, 3).c_str(), "0");
    EXPECT_STREQ(tbString::flagString(5, nums, numNames, 3).c_str(), "one|four");
    // Names may be joined by a comma and blank or by a bar; unknown ones add nothing.
    EXPECT_EQ(tbString::flagValue("one, four", nums, numNames, 3, 0), 5);
    EXPECT_EQ(tbString::flagValue("one|six", nums, numNames, 3, 0), 1);
    EXPECT_EQ(tbString::flagValue("six", nums, numNames, 3, 0), 0);

    const int rnd[] = {10, 20};
    const tbString rndNames[] = {"RndZero", "RndNear"};
    // The last argument, 3, lets a text match after the first three letters of a name as well as
    // from its start. Case is ignored and a beginning is enough, so "rnd" and "" fit both names
    // and the first one wins. No match gives 0.
    struct { const char* text; int value; } cases[] = {
        {"zero", 10}, {"ZE", 10}, {"rndz", 10}, {"near", 20}, {"rndn", 20}, {"exact", 0}, {"rnd", 10}, {"", 10},
    };
    for (auto& c : cases)
        EXPECT_EQ(tbString::enumValue(c.text, rnd, rndNames, 2, 3), c.value) << c.text;
    EXPECT_EQ(tbString::enumValue("x", rnd, rndNames, 0, 3), 0);
}

TEST(TbNames, SharedTables)
{
    const int cmp[] = {0, 1, 2, 3, 4};
    EXPECT_EQ(tbString::enumValue("ge", cmp, CmpStr, 5, 0), 3);
    EXPECT_STREQ(tbString::enumString(2, cmp, HintStr, 3).c_str(), "accurate");
    EXPECT_STREQ(RndStr[3].c_str(), "accur");
    const int flags[] = {1, 2, 4, 8};
    EXPECT_STREQ(tbString::flagString(9, flags, FlagStr, 4).c_str(), "divFwdByN|nodivByAny");
}
