/*
 * Checks the string class and the linked list of the foundation code, partly through their public
 * data members. The string tests cover how the buffer grows and shrinks, sources that lie inside
 * the target, searching, file names and conversion to and from values. The list tests cover the
 * links around the end node, merging and the ownership of elements. Many checks rest on one rule:
 * the bytes of a buffer after the text are zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "foundation/tb_list.h"
#include "foundation/tb_string.h"

namespace {

// Every byte between the terminator and the end of the buffer is zero.
void expectZeroTail(const tbString& s)
{
    // A failed ASSERT leaves this helper, not the test that called it. The loop starts at the
    // terminator, so that byte is checked as well.
    ASSERT_NE(s.m_data, nullptr);
    for (int i = s.m_length; i < s.m_capacity; ++i)
        ASSERT_EQ(s.m_data[i], 0) << "byte " << i;
}

}  // namespace

TEST(TbString, CapacityGrowsInStepsOf16AndBufferIsReused)
{
    // The capacity is the length plus the terminator, rounded up to 16: 15 characters need 16
    // bytes and fit, 16 characters need 17 and get 32.
    EXPECT_EQ(tbString("").capacity(), 16);
    EXPECT_EQ(tbString("123456789012345").capacity(), 16);
    EXPECT_EQ(tbString("1234567890123456").capacity(), 32);

    tbString s("abcdefghijklmn");
    const char* buffer = s.m_data;
    s = "xy";
    EXPECT_EQ(s.m_data, buffer);  // same capacity class
    EXPECT_STREQ(s.c_str(), "xy");
    // The shorter text reuses the buffer, so what is left of the 14 old letters has to be cleared.
    expectZeroTail(s);
    s = "0123456789abcdefXYZ";
    EXPECT_EQ(s.capacity(), 32);
    expectZeroTail(s);
    s = "a";
    EXPECT_EQ(s.capacity(), 16);  // shrinks too
    expectZeroTail(s);
}

TEST(TbString, AppendingItselfAndGrowingAfterFree)
{
    tbString s("abc");
    s += s;
    EXPECT_STREQ(s.c_str(), "abcabc");
    s += s;
    // This step goes from 12 to 24 characters and so from 16 to 32 bytes: the buffer being
    // replaced is also the source of the copy.
    s += s;
    EXPECT_STREQ(s.c_str(), "abcabcabcabcabcabcabcabc");
    EXPECT_EQ(s.length(), 24);
    expectZeroTail(s);

    s.assign(s);
    EXPECT_EQ(s.length(), 24);

    tbString t("0123456789");
    t.assign(t.c_str() + 4);  // source inside its own buffer
    EXPECT_STREQ(t.c_str(), "456789");

    t.free();
    EXPECT_EQ(t.m_data, nullptr);
    // After free there is no buffer at all, so each operation that adds text has to cope with a
    // null m_data.
    t += tbString("after");
    EXPECT_STREQ(t.c_str(), "after");
    t.free();
    t.growBy(3);
    // growBy raises the length itself, not just the capacity.
    EXPECT_EQ(t.length(), 3);
    expectZeroTail(t);
    t.free();
    t << 7;
    EXPECT_STREQ(t.c_str(), "7");
}

TEST(TbString, CopiesDoNotShare)
{
    tbString a("shared?");
    tbString b(a);
    EXPECT_NE(a.m_data, b.m_data);
    b += tbString("!");
    EXPECT_STREQ(a.c_str(), "shared?");
    tbString n(nullptr);
    EXPECT_STREQ(n.c_str(), "");
    EXPECT_EQ(n.length(), 0);
}

TEST(TbString, Substrings)
{
    tbString s("abcde");
    // A count past the end is cut to what is left. A start that is negative or past the end gives
    // an empty string.
    EXPECT_STREQ(s.substr(3, 10).c_str(), "de");
    EXPECT_STREQ(s.substr(5, 1).c_str(), "");
    EXPECT_STREQ(s.substr(7, 1).c_str(), "");
    EXPECT_STREQ(s.substr(1, 0).c_str(), "");
    EXPECT_STREQ(s.substr(-1, 3).c_str(), "");
    EXPECT_STREQ(s.substr(2).c_str(), "cde");
    EXPECT_STREQ(s.substr(9).c_str(), "");
}

TEST(TbString, Search)
{
    tbString s("a/b/c");
    // An empty text is found at the start position itself, provided that lies within the string;
    // rfind reports it at the end, here 5.
    EXPECT_EQ(s.find("", 2), 2);
    EXPECT_EQ(s.find("/", 0), 1);
    EXPECT_EQ(s.find("/", 2), 3);
    EXPECT_EQ(s.find("x", 0), tbString::npos);
    EXPECT_EQ(s.find("", 9), tbString::npos);
    EXPECT_EQ(s.rfind("/"), 3);
    EXPECT_EQ(s.rfind("a/b/c/"), -1);
    EXPECT_EQ(s.rfind(""), 5);
    EXPECT_TRUE(s.found("b/"));
    EXPECT_FALSE(s.found("c/"));
}

TEST(TbString, Compare)
{
    // When one text begins the other, the result is the difference in length: 4 - 2 = 2 for "abcd"
    // and "ab". Otherwise it is -1 or 1 from the first differing character. Characters count as
    // signed, so \x80 is negative and sorts before "a".
    struct { const char* a; const char* b; int expected; } cases[] = {
        {"ab", "abc", -1}, {"b", "abc", 1}, {"abc", "abc", 0}, {"abcd", "ab", 2},
        {"\x80z", "a", -1}, {"a", "\x80", 1}, {"", "", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(tbString(c.a).compare(tbString(c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_TRUE(tbString("x") == tbString("x"));
    EXPECT_FALSE(tbString("x") == tbString("xy"));
}

TEST(TbString, TrimResizeLower)
{
    tbString s(" \t\r");
    s.trim();
    EXPECT_STREQ(s.c_str(), "");
    s = "\r\nab \r";
    s.trim();
    // A line feed is not trimmed and stops the trimming: the CR before it goes, the line feed
    // stays.
    EXPECT_STREQ(s.c_str(), "\nab");

    tbString r("");
    r.resize(5, ' ');
    EXPECT_STREQ(r.c_str(), "     ");
    r = "abcd";
    r.resize(2, ' ');
    EXPECT_STREQ(r.c_str(), "ab");
    expectZeroTail(r);
    // Growing from 2 to 20 adds 18 fill characters and needs a larger buffer, 32 bytes instead of
    // 16.
    r.resize(20, '-');
    EXPECT_STREQ(r.c_str(), "ab------------------");
    expectZeroTail(r);

    EXPECT_STREQ(tbString("MiXeD 1").toLower().c_str(), "mixed 1");
}

TEST(TbString, FileNames)
{
    // Both kinds of slash end a directory, which keeps its last slash. The title stops at the last
    // dot, so "a.b.c" gives "a.b" and ".cfg" gives an empty title.
    struct { const char* path; const char* dir; const char* name; const char* title; } cases[] = {
        {"dir/sub\\file.ext", "dir/sub\\", "file.ext", "file"},
        {".cfg", "", ".cfg", ""},
        {"dir/", "dir/", "", ""},
        {"a.b.c", "", "a.b.c", "a.b"},
        {"/opt/bench/qelcpbench", "/opt/bench/", "qelcpbench", "qelcpbench"},
    };
    for (auto& c : cases) {
        tbString p(c.path);
        EXPECT_STREQ(p.getFileDir().c_str(), c.dir) << c.path;
        EXPECT_STREQ(p.getFileName().c_str(), c.name) << c.path;
        EXPECT_STREQ(p.getFileTitle().c_str(), c.title) << c.path;
    }
}

TEST(TbString, TextFromValues)
{
    tbString s("");
    // A null text adds nothing. The largest unsigned 64-bit value comes out as -1 because it is
    // printed as signed, and 1234.5 is rounded to three significant digits.
    s << tbString("t") << "|" << (const char*)nullptr << 'c' << "|" << -42 << "|" << (long long)-1234567890123LL
      << "|" << 18446744073709551615ULL << "|" << 1234.5 << "|" << 0.5 << "|" << 0.25f << "|" << true << "|"
      << false;
    EXPECT_STREQ(s.c_str(), "t|c|-42|-1234567890123|-1|1.23e+03|0.5|0.25|yes|no");

    tbString p("");
    p << (const void*)nullptr;
    EXPECT_STREQ(p.c_str(), "NULL");
    p = "";
    p << (const void*)0x1234abcd;
    EXPECT_STREQ(p.c_str(), "1234ABCD");
}

TEST(TbString, IntegersFromText)
{
    // Reading stops at the first character that doesn't fit, so "12abc" is 12 without an error.
    // Text with no number is an error, while empty or blank text is not; both leave the variable
    // as it was.
    struct { const char* text; int expected; bool error; } cases[] = {
        {"0x1F", 31, false}, {"0X1f", 31, false}, {"12abc", 12, false}, {"  -7", -7, false},
        {"abc", 99, true}, {"", 99, false}, {"   ", 99, false}, {"0", 0, false}, {"x1", 99, true},
    };
    for (auto& c : cases) {
        tbString t(c.text);
        // The flag starts at the opposite of what is expected, so the conversion must set it as
        // well as clear it.
        t.setConvError(!c.error);
        // 99 marks a variable left untouched, which 0 could not do because "0" is one of the
        // cases.
        int v = 99;
        v << t;
        EXPECT_EQ(v, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(t.convError(), c.error) << '"' << c.text << '"';
    }
    long long big = 0;
    big << tbString("-9000000000");
    EXPECT_EQ(big, -9000000000LL);
    big << tbString("0xFFFFFFFFFF");
    EXPECT_EQ(big, 0xFFFFFFFFFFLL);
    unsigned long long u = 0;
    u << tbString("42");
    EXPECT_EQ(u, 42u);
    double d = 1;
    tbString dt("2.5e3x");
    d << dt;
    EXPECT_EQ(d, 2500.0);
    EXPECT_FALSE(dt.convError());
    float f = 1;
    tbString ft("nope");
    f << ft;
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(ft.convError());
}

TEST(TbString, BooleansFromText)
{
    // Unlike the integers, a failed conversion here writes false, and empty text is an error. Case
    // and outer blanks are ignored.
    struct { const char* text; bool expected; bool error; } cases[] = {
        {" Yes ", true, false}, {"TRUE", true, false}, {"1", true, false}, {"no", false, false},
        {"False", false, false}, {"0", false, false}, {"on", false, true}, {"", false, true},
        {" \t", false, true}, {"10", false, true},
    };
    for (auto& c : cases) {
        tbString t(c.text);
        // Starting from the opposite value proves that each case writes the variable.
        bool v = !c.expected;
        v << t;
        EXPECT_EQ(v, c.expected) << '"' << c.text << '"';
        EXPECT_EQ(t.convError(), c.error) << '"' << c.text << '"';
    }
}

// ---- lists ----

namespace {

std::vector<int> items(const tbList<int>& l)
{
    std::vector<int> v;
    for (tbList<int>::iterator it = l.begin(); it != l.end(); ++it)
        v.push_back(*it);
    return v;
}

// The letter tells from which list an element came, so the order of equal keys can be seen.
struct Tagged {
    int key;
    char from;
};

}  // namespace

TEST(TbList, InsertEraseAndLinks)
{
    tbList<int> l;
    EXPECT_TRUE(l.begin() == l.end());
    EXPECT_EQ(l.size(), 0);
    // Even an empty list owns an end node, whose element is a default value. The head points to it
    // when there are no elements.
    ASSERT_NE(l.m_end, nullptr);
    EXPECT_EQ(l.m_end->elem, 0);

    l.push_back(2);
    EXPECT_EQ(l.m_head->prev, nullptr);
    EXPECT_EQ(l.m_end->prev, l.m_head);
    l.erase(l.begin());
    EXPECT_EQ(l.m_head, l.m_end);
    // Erasing the last element must also reset the back link of the end node, or it would point to
    // a freed node.
    EXPECT_EQ(l.m_end->prev, nullptr);

    l.push_back(2);
    l.insert(l.begin(), 1);
    l.insert(l.end(), 4);
    tbList<int>::iterator it = l.begin();
    ++it;
    ++it;
    // The iterator stands on 4 and insert puts the new element before it.
    l.insert(it, 3);
    EXPECT_EQ(items(l), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.m_end->prev->elem, 4);
    EXPECT_EQ(l.size(), 4);

    l.erase(++l.begin());
    EXPECT_EQ(items(l), (std::vector<int>{1, 3, 4}));
    l.clear();
    EXPECT_TRUE(l.empty());
}

TEST(TbList, MergeIsStableAndEmptiesOther)
{
    auto less = [](const Tagged& a, const Tagged& b) { return a.key < b.key; };
    tbList<Tagged> mine, other;
    for (int k : {1, 3, 5})
        mine.push_back({k, 'm'});
    for (int k : {2, 3, 6})
        other.push_back({k, 'o'});
    mine.merge(other, less);
    EXPECT_TRUE(other.empty());
    std::string order;
    for (auto it = mine.begin(); it != mine.end(); ++it)
        order += std::to_string(it->key) + it->from;
    // Key 3 is in both lists; the element of the list merged into comes first.
    EXPECT_EQ(order, "1m2o3m3o5m6o");

    // Merging a list with itself must leave it whole, neither emptied nor doubled.
    mine.merge(mine, less);
    EXPECT_EQ(mine.size(), 6);

    tbList<int> empty, full;
    auto iless = [](int a, int b) { return a < b; };
    for (int k : {4, 7, 9})
        full.push_back(k);
    empty.merge(full, iless);
    EXPECT_EQ(items(empty), (std::vector<int>{4, 7, 9}));
    EXPECT_TRUE(full.empty());
    empty.merge(full, iless);
    EXPECT_EQ(items(empty), (std::vector<int>{4, 7, 9}));
}

TEST(TbList, SwapAndPointerElements)
{
    tbList<int> a, b;
    a.push_back(1);
    b.push_back(2);
    b.push_back(3);
    a.swap(b);
    EXPECT_EQ(items(a), (std::vector<int>{2, 3}));
    EXPECT_EQ(items(b), (std::vector<int>{1}));

    tbString* kept = new tbString("alive");
    {
        tbList<tbString*> ptrs;
        ptrs.push_back(kept);
    }
    // The list frees its nodes but not what its pointers point to, so the test still owns the
    // string and deletes it.
    EXPECT_STREQ(kept->c_str(), "alive");
    delete kept;

    tbStringList words;
    words.push_back("a");
    EXPECT_STREQ(words.front().c_str(), "a");
    EXPECT_STREQ(words.m_end->elem.c_str(), "");
}
