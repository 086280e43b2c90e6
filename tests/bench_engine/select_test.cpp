// Selection by -f, -t, -m and -k, the hot-function filter, the order of the test list, the
// start function, the result counts and the common parameters of the selected tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/tb_iterator.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"

namespace {

// A test that only records that it ran and answers a preset result.
class NamedTest : public tbTest {
public:
    // Passes no timing functions to the base class, because run() is overridden and nothing is
    // measured.
    NamedTest(const char* func, const char* tag, const char* src, tbResult r = TB_RES_OK)
        : tbTest(nullptr, nullptr, func, src, tag), answer(r)
    {
    }
    // Stores the answer in m_result and also returns it. The list looks at both, as the Skip test
    // further down shows, so a normal test must keep them equal.
    tbResult run() override
    {
        ++runs;
        m_result = answer;
        return answer;
    }
    // Hands over the preset parameters by pointer, so the iterators must outlive the test's use of
    // them. The optional cacheSize goes through regCacheParm instead of m_parms, which gives the
    // parameter selection a second route to cover.
    bool canStart() override
    {
        for (tbParameter* p : installs)
            m_parms.push_back(p);
        if (cacheSize)
            regCacheParm(*cacheSize, nullptr, nullptr);
        return true;
    }
    tbResult answer;
    int runs = 0;
    std::vector<tbParameter*> installs;
    tbIterator<int>* cacheSize = nullptr;
};

// The names overlap on purpose of the patterns: AES fits three functions, CBC two of them, and the
// two CBC tests share both tag and source file.
struct Fleet {
    NamedTest aesEnc{"qelsAESEncryptCBC", "TimAES_CBC", "/b/bench_aes.cpp"};
    NamedTest aesDec{"qelsAESDecryptCBC", "TimAES_CBC", "/b/bench_aes.cpp"};
    NamedTest gcm{"qelsAESEncryptGCM", "TimAES_GCM/GCM mode", "/b/bench_gcm.cpp"};
    NamedTest sha{"qelsSHA256", "TimHash", "/b/bench_hash.cpp"};
    NamedTest rsa{"qelsRSAEncrypt", "TimRSA", "/b/bench_rsa.cpp"};
    // Returns pointers to the members, valid only while this Fleet exists.
    std::vector<NamedTest*> all() { return {&aesEnc, &aesDec, &gcm, &sha, &rsa}; }
};

// The function names of the tests the options select, in fleet order.
std::string selected(const std::vector<const char*>& options)
{
    Fleet fleet;
    tbConditions conditions;
    // The condition list holds plain pointers; this vector owns the objects and deletes them when
    // the function returns.
    std::vector<std::unique_ptr<RunCondition>> owned;
    // The first character is the option letter and the rest its argument: "f+CBC" becomes option f
    // with "+CBC", and "kor" sets the logic from "or".
    for (const char* o : options) {
        // The logic belongs to the whole list and not to one pattern, so -k may stand before or
        // after the patterns with the same outcome.
        if (o[0] == 'k') {
            conditions.logic = tbLogicOfArgument(o + 1);
            continue;
        }
        RunCondition* c = tbMakeCondition(o[0], o + 1);
        // A pattern without text, such as "f=", yields null and is left out, so it does not narrow
        // the selection.
        if (c) {
            owned.emplace_back(c);
            conditions.push_back(c);
        }
    }
    std::string names;
    for (NamedTest* t : fleet.all())
        if (t->tobeRun(conditions))
            names += std::string(names.empty() ? "" : " ") + t->funcName().c_str();
    return names;
}

}  // namespace

TEST(TbConditions, Selection)
{
    struct Case {
        std::vector<const char*> options;
        const char* names;
    };
    // Within one option, plain and "=" patterns are alternatives, "+" must also match and "-"
    // excludes. So "fAES" with "f+CBC" drops the GCM test, while an exact name gets through even
    // though "f-AES" would exclude it. Different options are joined by AND unless -k says or; an
    // option that is not given selects nothing extra under OR, as "kor" with "fAES" shows. Case
    // matters: "faes" finds nothing.
    const Case cases[] = {
        {{}, "qelsAESEncryptCBC qelsAESDecryptCBC qelsAESEncryptGCM qelsSHA256 qelsRSAEncrypt"},
        {{"fAES", "fSHA"}, "qelsAESEncryptCBC qelsAESDecryptCBC qelsAESEncryptGCM qelsSHA256"},
        {{"fAES", "f+CBC"}, "qelsAESEncryptCBC qelsAESDecryptCBC"},
        {{"f-Decrypt"}, "qelsAESEncryptCBC qelsAESEncryptGCM qelsSHA256 qelsRSAEncrypt"},
        {{"f=qelsAESEncryptCBC"}, "qelsAESEncryptCBC"},
        {{"f=qelsAESEncryptCBC", "fSHA"}, "qelsAESEncryptCBC qelsSHA256"},
        // A group without plain patterns has no *or* requirement.
        {{"f=qelsAESEncryptCBC", "f-AES"}, "qelsAESEncryptCBC qelsSHA256 qelsRSAEncrypt"},
        {{"fAES", "tGCM"}, "qelsAESEncryptGCM"},
        {{"fAES", "tGCM", "kor"}, "qelsAESEncryptCBC qelsAESDecryptCBC qelsAESEncryptGCM"},
        {{"kor", "fAES"}, "qelsAESEncryptCBC qelsAESDecryptCBC qelsAESEncryptGCM"},
        {{"fSHA", "mrsa", "kor"}, "qelsSHA256 qelsRSAEncrypt"},
        {{"fSHA", "mrsa", "kand"}, ""},
        {{"faes"}, ""},
        {{"f="}, "qelsAESEncryptCBC qelsAESDecryptCBC qelsAESEncryptGCM qelsSHA256 qelsRSAEncrypt"},
        {{"t=TimAES_CBC"}, "qelsAESEncryptCBC qelsAESDecryptCBC"},
        {{"t+AES", "t-GCM"}, "qelsAESEncryptCBC qelsAESDecryptCBC"},
        {{"m=bench_hash.cpp"}, "qelsSHA256"},
        {{"m-aes", "m+bench"}, "qelsAESEncryptGCM qelsSHA256 qelsRSAEncrypt"},
    };
    for (const Case& c : cases) {
        std::string label;
        // Rebuilds the option line as a label, so that a failed comparison tells which case it
        // was.
        for (const char* o : c.options)
            label += std::string(" -") + o;
        EXPECT_EQ(selected(c.options), c.names) << label;
    }
}

TEST(TbConditions, OptionLogs)
{
    struct Case {
        char option;
        const char* argument;
        const char* log;
    };
    // A sign with no text after it, or an empty argument, is reported as ignored and not as a
    // condition.
    const Case cases[] = {
        {'f', "AES", "test functions containing 'AES'"},
        {'f', "+CBC", "don't test functions without 'CBC' in the name"},
        {'f', "-Dec", "don't test functions containing 'Dec'"},
        {'f', "=qelsSHA1", "test function equal to 'qelsSHA1'"},
        {'f', "=", "ignored: empty function pattern"},
        {'t', "", "ignored: empty test pattern"},
        {'t', "+X", "don't run tests which doesn't contain 'X'"},
        {'m', "-", "ignored: empty file pattern"},
        {'m', "aes", "run tests from file containing 'aes' in file name"},
        {'m', "=a.cpp", "run test equal from file with exact name 'a.cpp'"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(tbConditionLog(c.option, c.argument).c_str(), c.log) << c.option << c.argument;
    EXPECT_EQ(tbMakeCondition('f', "+"), nullptr);
    EXPECT_EQ(tbLogicOfArgument("or"), tbConditions::LOGIC_OR);
    // An empty argument falls back to AND.
    EXPECT_EQ(tbLogicOfArgument(""), tbConditions::LOGIC_AND);
    EXPECT_STREQ(tbLogicLog(tbConditions::LOGIC_OR).c_str(),
                 "keys composition: -f<conditions> OR -t<conditions> OR -m<conditiosn>");
}

TEST(TbConditions, HotFunctionsOnly)
{
    tbStringList hot;
    hot.push_back("qelsSHA256");
    // The global points at a local list, so it has to be set back to null before the list goes out
    // of scope.
    g_pHotList = &hot;
    // At level 2 only functions in the hot list are selected, even with no conditions given. At
    // level 1 the others are selected too.
    tbTest::m_hot = 2;
    Fleet fleet;
    tbConditions none;
    EXPECT_FALSE(fleet.aesEnc.tobeRun(none));
    EXPECT_TRUE(fleet.sha.tobeRun(none));
    EXPECT_TRUE(fleet.sha.isHotLine());
    tbTest::m_hot = 1;
    EXPECT_TRUE(fleet.aesEnc.tobeRun(none));
    tbTest::m_hot = 0;
    g_pHotList = nullptr;
}

TEST(TbTestList, OrderIsStableAndBuiltInTestsComeFirst)
{
    // Two tests share the function name "a" and differ only in their tag, which makes the order of
    // equal names visible.
    NamedTest b{"b", "t1", "s"}, x{"_x", "t", "s"}, a1{"a", "first", "s"}, y{"_y", "t", "s"}, a2{"a", "second", "s"};
    // Adds a 2 to the name of the test tagged "second", since function names alone could not tell
    // the two apart.
    auto order = [](const tbTestList& l) {
        std::string s;
        for (tbTest* t : l)
            s += std::string(t->funcName().c_str()) + (t->info().name == tbString("second") ? "2" : "") + " ";
        return s;
    };
    tbTestList list;
    for (NamedTest* t : {&b, &x, &a1, &y})
        list.push_back(t);
    list.startWithCpuTest();
    // The names with a leading underscore move to the front in the order they had; b and a keep
    // theirs and are not sorted.
    EXPECT_EQ(order(list), "_x _y b a ");

    tbTestList sorted;
    for (NamedTest* t : {&b, &a2, &x, &a1, &y})
        sorted.push_back(t);
    sorted.sortFunc();
    // a2 was pushed before a1, and the sort by name must leave it there.
    EXPECT_EQ(order(sorted), "_x _y a2 a b ");

    tbTestList one;
    one.push_back(&b);
    one.sortFunc();
    EXPECT_EQ(order(one), "b ");
}

TEST(TbTestList, RunsCountsAndStartFunction)
{
    Fleet fleet;
    // Four tests get a different code each and the RSA test keeps its default OK, so every counter
    // below can be traced to known tests.
    fleet.aesEnc.answer = TB_RES_BADSTSWRN;
    fleet.aesDec.answer = TB_RES_FAIL;
    fleet.gcm.answer = TB_RES_EXCPTFAIL;
    fleet.sha.answer = TB_RES_UNDEFINED;  // not measured: counted as undefined
    tbTestList list;
    for (NamedTest* t : fleet.all())
        list.push_back(t);
    tbConditions none;
    // The return value does not tell of failed tests: it is true here despite FAIL and EXCPTFAIL,
    // and false below where the tests that run answer OK.
    EXPECT_TRUE(list.runTests(none));
    EXPECT_EQ(list.m_total, 5);
    EXPECT_EQ(list.m_count[TB_RES_BADSTSWRN], 1);
    // Specific codes also count in their general one: the bad-status warning gives WRN 1, and FAIL
    // gets 2 from the plain failure and the exception.
    EXPECT_EQ(list.m_count[TB_RES_WRN], 1);
    EXPECT_EQ(list.m_count[TB_RES_FAIL], 2);
    EXPECT_EQ(list.m_count[TB_RES_EXCPTFAIL], 1);
    // The report end counts every code once: a FAIL is a failure, not undefined.
    EXPECT_EQ(list.successes(), 1);
    EXPECT_EQ(list.notes(), 1);
    EXPECT_EQ(list.fails(), 2);
    EXPECT_EQ(list.failures(), 3);
    // One success, one note, two fails and one undefined add up to the total of 5.
    EXPECT_EQ(list.undefined(), 1);

    // -F: selected tests are skipped until the first whose name contains the text.
    Fleet again;
    tbTestList second;
    for (NamedTest* t : again.all())
        second.push_back(t);
    tbTestList::m_startFunc = "GCM";
    EXPECT_FALSE(second.runTests(none));
    EXPECT_EQ(again.aesEnc.runs + again.aesDec.runs, 0);
    // Once GCM is found, the tests after it run too, although their names do not contain the text.
    EXPECT_EQ(again.gcm.runs + again.sha.runs + again.rsa.runs, 3);
    EXPECT_EQ(second.m_total, 3);
    // The text is cleared by the match; otherwise the tests after it would still be skipped.
    EXPECT_TRUE(tbTestList::m_startFunc.empty());

    tbTestList::m_startFunc = "nowhere";
    EXPECT_FALSE(second.runTests(none));
    // No test ran, so the total is still the 3 of the previous run.
    EXPECT_EQ(second.m_total, 3);
    // Clears the static text by hand, so that no later run skips tests because of it.
    tbTestList::m_startFunc = "";

    // A test skipped for lack of an ini section (result 0 while m_result is 1) is not counted.
    struct Skip : NamedTest {
        using NamedTest::NamedTest;
        // The returned code and m_result differ here, which is what marks a skipped test. The
        // undefined SHA test above has both undefined and is counted.
        tbResult run() override
        {
            m_result = TB_RES_OK;
            return TB_RES_UNDEFINED;
        }
    } skip{"s", "t", "s"};
    tbTestList fourth;
    fourth.push_back(&skip);
    fourth.runTests(none);
    EXPECT_EQ(fourth.m_total, 0);
}

TEST(TbTestList, CommonParametersOfTheSelectedTests)
{
    tbIterator<int> p1, p2, p3;
    p1.init("p1");
    p2.init("p2");
    p3.init("p3");
    Fleet fleet;
    // p1 is installed as an ordinary parameter and p2 as a cache size, while p3 belongs only to
    // the RSA test that the condition below excludes.
    fleet.aesEnc.installs = {&p1};
    fleet.sha.cacheSize = &p2;  // through a cache iterator
    fleet.rsa.installs = {&p3};
    tbTest::m_cache = true;
    tbTestList list;
    for (NamedTest* t : fleet.all())
        list.push_back(t);
    tbConditions conditions;
    // Lives on the stack, so the condition list must not be used after this test ends.
    RunCondition_fNot noRsa("RSA");
    conditions.push_back(&noRsa);

    tbList<tbParameter*> common;
    common.push_back(&p1);
    common.push_back(&p2);
    common.push_back(&p3);
    list.selectCommonParms(conditions, common);
    // Switched off before the checks, because the flag is static and would reach the tests that
    // follow.
    tbTest::m_cache = false;
    std::string names;
    for (tbParameter* p : common)
        names += std::string(p->name().c_str()) + (p->m_used ? "+ " : "- ");
    // p3 is removed from the common list, and the two that remain are marked as used.
    EXPECT_EQ(names, "p1+ p2+ ");
    // The selection fills parameters in just to look at them; afterwards the test has neither a
    // cache iterator nor parameters left, so a later run starts from nothing.
    EXPECT_EQ(fleet.sha.cacheIterator(), nullptr);
    EXPECT_TRUE(fleet.sha.parms().empty());

    // An empty common list must be accepted and stay empty.
    tbList<tbParameter*> empty;
    list.selectCommonParms(conditions, empty);
    EXPECT_TRUE(empty.empty());
}
