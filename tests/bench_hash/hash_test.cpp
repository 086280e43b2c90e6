// The hash benchmark sources wired to the library: the names they derive, what they register,
// every combination of their default lists with the library's digest of it, the state and
// blocks each combination releases, and how the framework ends a test they cannot prepare.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "hash_suites.h"
#include "layer/lxtest.h"
#include "qelcp/hash.h"
#include "session/tb_conditions.h"

#ifdef HASH_OPENSSL_ORACLE
#include <openssl/evp.h>
#endif

namespace {

// The algorithms of "hash alg" in list order, with their library ids, method getters and
// digest sizes.
struct Algorithm {
    // The "hash alg" spelling, with an underscore in "sha512_224" and "sha512_256"; oracleDigest
    // turns it into OpenSSL's spelling.
    const char* name;
    int id;
    const _cpHashMethodRecord* (*method)(void);
    // In bytes, so "sha512_224" has 224 / 8 = 28. It is also the count of bytes taken from the
    // digest buffers for the comparison.
    int digestLen;
};
// The order of the rows is part of the expectation: the combination test builds its expected
// sequence by going through this table, so a row out of list order fails the test even when its
// values are right.
const Algorithm algorithms[] = {
    {"sha1", 1, qelsHashMethod_SHA1_TT, 20},          {"sha256", 2, qelsHashMethod_SHA256_TT, 32},
    {"sha224", 3, qelsHashMethod_SHA224_TT, 28},      {"sha512", 4, qelsHashMethod_SHA512, 64},
    {"sha384", 5, qelsHashMethod_SHA384, 48},         {"md5", 6, qelsHashMethod_MD5, 16},
    {"sm3", 7, qelsHashMethod_SM3, 32},               {"sha512_224", 8, qelsHashMethod_SHA512_224, 28},
    {"sha512_256", 9, qelsHashMethod_SHA512_256, 32},
};

// Finds the row by exact name. An unknown name records a failure and yields the first row, so that
// the caller still holds a valid reference; its later comparisons then run against sha1 and may
// fail as well.
const Algorithm& algorithmNamed(const std::string& name)
{
    for (const Algorithm& a : algorithms)
        if (name == a.name)
            return a;
    ADD_FAILURE() << "no algorithm " << name;
    return algorithms[0];
}

// Eleven lengths in bytes. The Update list below lacks 16 and 64 and so has nine; the SM3 source
// uses the longer list for both of its tests.
const std::vector<int> oneShotLengths = {16, 64, 128, 256, 1024, 2048, 3072, 4096, 8192, 16384, 32768};
const std::vector<int> updateLengths = {128, 256, 1024, 2048, 3072, 4096, 8192, 16384, 32768};

struct Suite {
    // Refers to the static object inside the source's accessor, so copying a Suite keeps the same
    // view and its address can tell the sources apart.
    const SuiteView& view;
    std::vector<const char*> functions;  // in registration order
    const char* testName;  // registered with the tag "<testName>//LX_REG"
};
// The expected registrations, source by source. Names are compared by index with what testsOf
// returns, and the hot-only test collects its selection in this order, so both the order of the
// suites and that of the functions within them matter.
std::vector<Suite> suites()
{
    return {
        {fixedSuite(),
         {"qelsSHA1Update", "qelsSHA1MessageDigest", "qelsSHA256Update", "qelsSHA256MessageDigest",
          "qelsSHA384Update", "qelsSHA384MessageDigest", "qelsSHA512Update", "qelsSHA512MessageDigest",
          "qelsMD5Update", "qelsMD5MessageDigest", "qelsSHA224Update", "qelsSHA224MessageDigest"},
         "TimcpHash"},
        {byIdSuite(), {"qelsHashUpdate", "qelsHashMessage"}, "TimcpHashV"},
        {byMethodSuite(), {"qelsHashUpdate_rmf", "qelsHashMessage_rmf"}, "TimcpHash_rmf"},
        {sm3Suite(), {"qelsSM3Update", "qelsSM3MessageDigest"}, "TimcpSM3"},
    };
}

// Looks for the word anywhere in the name, since in "qelsHashUpdate_rmf" it is not at the end.
// Each other function in the suites is a one-shot call, which leaves its digest in the source's
// own buffer.
bool isUpdate(const tbTest& test)
{
    return test.funcName().found("Update");
}

// The digest of `copies` copies of the message, by OpenSSL; empty without the oracle.
std::vector<uint8_t> oracleDigest(const std::string& algorithm, const uint8_t* message, int length, int copies)
{
    std::vector<uint8_t> digest;
#ifdef HASH_OPENSSL_ORACLE
    // OpenSSL writes the truncated variants with a hyphen: "sha512_224" becomes "sha512-224".
    // Names without an underscore pass through unchanged.
    std::string name = algorithm;
    for (char& c : name)
        if (c == '_')
            c = '-';
    const EVP_MD* md = EVP_get_digestbyname(name.c_str());
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the empty digest returned by hand. The caller then skips its comparison,
    // but the test has already failed.
    EXPECT_NE(nullptr, md) << name;
    if (md == nullptr)
        return digest;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int n = 0;
    // Room for the largest digest OpenSSL can give; the final call sets n to the real size and the
    // vector is cut to it, so that comparing vectors compares lengths too.
    digest.resize(EVP_MAX_MD_SIZE);
    EVP_DigestInit_ex(ctx, md, nullptr);
    // Repeats the same message just as the measured Update calls do: three copies of 128 bytes
    // hash as one input of 384 bytes.
    for (int i = 0; i < copies; ++i)
        EVP_DigestUpdate(ctx, message, (size_t)length);
    EVP_DigestFinal_ex(ctx, digest.data(), &n);
    EVP_MD_CTX_free(ctx);
    digest.resize(n);
#else
    (void)algorithm, (void)message, (void)length, (void)copies;
#endif
    return digest;
}

std::vector<uint8_t> bytes(const uint8_t* p, int n)
{
    return std::vector<uint8_t>(p, p + n);
}

}  // namespace

// Checks the names by which the fixed-algorithm source finds the size query and Init of a measured
// function. Update and MessageDigest of one algorithm must lead to the same pair, whatever the
// length of the algorithm's name.
TEST(HashBench, SizeQueryAndInitNamesComeFromTheFunctionName)
{
    struct Case {
        const char* function;
        const char* getSize;
        const char* init;
    };
    // The library prefix with the algorithm: 7 characters with "MD5", 8 with "SHA1", else 10.
    const Case cases[] = {
        {"qelsSHA1Update", "qelsSHA1GetSize", "qelsSHA1Init"},
        {"qelsSHA1MessageDigest", "qelsSHA1GetSize", "qelsSHA1Init"},
        {"qelsSHA256Update", "qelsSHA256GetSize", "qelsSHA256Init"},
        {"qelsSHA256MessageDigest", "qelsSHA256GetSize", "qelsSHA256Init"},
        {"qelsSHA384Update", "qelsSHA384GetSize", "qelsSHA384Init"},
        {"qelsSHA384MessageDigest", "qelsSHA384GetSize", "qelsSHA384Init"},
        {"qelsSHA512Update", "qelsSHA512GetSize", "qelsSHA512Init"},
        {"qelsSHA512MessageDigest", "qelsSHA512GetSize", "qelsSHA512Init"},
        {"qelsMD5Update", "qelsMD5GetSize", "qelsMD5Init"},
        {"qelsMD5MessageDigest", "qelsMD5GetSize", "qelsMD5Init"},
        {"qelsSHA224Update", "qelsSHA224GetSize", "qelsSHA224Init"},
        {"qelsSHA224MessageDigest", "qelsSHA224GetSize", "qelsSHA224Init"},
    };
    for (const Case& c : cases) {
        tbString getSize, init;
        hashDerivedNames(c.function, &getSize, &init);
        EXPECT_STREQ(c.getSize, getSize.c_str()) << c.function;
        EXPECT_STREQ(c.init, init.c_str()) << c.function;
    }
}

TEST(HashBench, EachSourceRegistersItsTestsInOrderWithItsTag)
{
    for (const Suite& s : suites()) {
        const std::vector<tbTest*> tests = testsOf(s.view.source);
        // Fatal, because the loop below indexes both lists with one counter and would run past the
        // shorter one.
        ASSERT_EQ(s.functions.size(), tests.size()) << s.view.source;
        for (size_t i = 0; i < tests.size(); ++i) {
            EXPECT_STREQ(s.functions[i], tests[i]->funcName().c_str());
            EXPECT_STREQ(s.testName, tests[i]->info().name.c_str());
            EXPECT_STREQ("LX_REG", tests[i]->info().macro.c_str());
            EXPECT_EQ(nullptr, tests[i]->m_funcInit);
        }
    }
}

// Every test over its default lists: the combinations in order ("length" fast, "hash alg"
// slow), the id or method record each passes to the library, and the library's digest of the
// message, from the one-shot call or from Final after three Update calls, against OpenSSL
// (host build). Shorter digests leave the rest of the fixed-size digest buffer as filled.
TEST(HashBench, EveryCombinationInOrderWithItsDigest)
{
    const int updateCalls = 3;
    for (const Suite& s : suites()) {
        for (const char* function : s.functions) {
            SCOPED_TRACE(function);
            tbTest* test = registeredTest(function);
            ASSERT_NE(nullptr, test);
            const bool update = isUpdate(*test);
            const SuiteView& view = s.view;
            // The walk makes the measured calls first and then runs this lambda, before flushData,
            // so the state and buffers it reads still exist. A fatal assertion in here leaves only
            // the lambda: the walk goes on with the next combination.
            const std::vector<Combination> seen = walkTest(*test, view, update ? updateCalls : 1, [&](bool prepared) {
                ASSERT_TRUE(prepared);
                // Fetched anew for each combination, since the length, the pointers and the
                // algorithm change from one to the next.
                const SuiteData d = view.data();
                const std::string name = view.algorithm(*test);
                const Algorithm& a = algorithmNamed(name);
                SCOPED_TRACE(testing::Message() << d.length << " " << name);
                // Comparing addresses identifies the source, as each accessor returns one static
                // object. Only this source passes an id; the others show -1 there.
                if (&view == &byIdSuite()) {
                    EXPECT_EQ(a.id, d.id);
                }
                if (&view == &byMethodSuite()) {
                    EXPECT_EQ((const void*)a.method(), d.method);
                }
                std::vector<uint8_t> digest;
                if (update) {
                    // 64 bytes hold the longest digest in the table, that of sha512. Final writes
                    // here and not into the source's buffer, which the Update tests do not check.
                    uint8_t out[64];
                    ASSERT_EQ(0, view.finish(*test, out));
                    digest = bytes(out, a.digestLen);
                } else {
                    digest = bytes(d.digest, a.digestLen);
                    // For sha1 the bytes from 20 up to digestRoom must still be 2, which shows
                    // that the call wrote no more than its digest.
                    if (view.hashAlg == nullptr) {  // pDigest, filled with 2; md is never cleared
                        for (int i = a.digestLen; i < d.digestRoom; ++i)
                            ASSERT_EQ(2, d.digest[i]) << "digest buffer byte " << i;
                    }
                }
                const std::vector<uint8_t> expected =
                    oracleDigest(name, d.message, d.length, update ? updateCalls : 1);
                // An empty vector means there is no oracle to compare with; the order, ids, method
                // records and buffer tails are still checked.
                if (!expected.empty()) {
                    EXPECT_EQ(expected, digest);
                }
            });

            // Sources without a "hash alg" list have one algorithm, taken from the view; the
            // generic ones go through all nine.
            std::vector<std::string> names;
            if (view.hashAlg == nullptr)
                names.push_back(view.algorithm(*test));
            else
                for (const Algorithm& a : algorithms)
                    names.push_back(a.name);
            // SM3 has one list for both of its tests.
            const bool sm3 = &view == &sm3Suite();
            const std::vector<int>& lengths = update && !sm3 ? updateLengths : oneShotLengths;
            std::vector<Combination> expected;
            // The algorithm is the outer loop because length changes fastest. A generic one-shot
            // test gives 9 * 11 = 99 combinations and a generic Update test 9 * 9 = 81;
            // "qelsSHA1Update" gives 9.
            for (const std::string& n : names)
                for (int len : lengths)
                    expected.push_back({len, n, true});
            ASSERT_EQ(expected.size(), seen.size());
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(expected[i].length, seen[i].length) << i;
                EXPECT_EQ(expected[i].algorithm, seen[i].algorithm) << i;
            }
        }
    }
}

// Lists the framework cannot walk and algorithms the library rejects, set directly after
// canStart: the framework's data loop ends the test with its line and result.
TEST(HashBench, TestsThatCannotBePrepared)
{
    struct Case {
        const char* what;
        const char* function;
        const SuiteView& view;
        void (*adjust)(const SuiteView&);
        // The whole console text expected from loopData, so an extra message fails the case as
        // well.
        const char* line;
        tbResult result;
    };
    const auto noLengths = [](const SuiteView& v) { v.length->reset(); };
    const auto noAlgorithms = [](const SuiteView& v) { v.hashAlg->reset(); };
    // Leaves a single combination. The 9 is a value of the "hash alg" list and not a library id:
    // sha512_256 has id 9, while this value gives id 0 in one source and no method record in the
    // other.
    const auto algorithm9 = [](const SuiteView& v) {
        v.length->reset();
        v.length->add(16);
        v.hashAlg->reset();
        v.hashAlg->add(9);
    };
    const char* empty = "-- One of argument list for timing is empty\n";
    const Case cases[] = {
        {"no length", "qelsSHA256MessageDigest", fixedSuite(), noLengths, empty, TB_RES_DATAFAIL},
        {"no length", "qelsSM3Update", sm3Suite(), noLengths, empty, TB_RES_DATAFAIL},
        {"no length", "qelsHashMessage", byIdSuite(), noLengths, empty, TB_RES_DATAFAIL},
        {"no algorithm", "qelsHashUpdate", byIdSuite(), noAlgorithms, empty, TB_RES_DATAFAIL},
        {"no algorithm", "qelsHashMessage_rmf", byMethodSuite(), noAlgorithms, empty, TB_RES_DATAFAIL},
        {"algorithm 9: id 0", "qelsHashMessage", byIdSuite(), algorithm9,
         "--QEL FAIL. status = -14 in qelsHashInit: qelStsNotSupportedModeErr: The requested mode is currently not "
         "supported\n",
         TB_RES_FUNCFAIL},
        {"algorithm 9: no method record", "qelsHashUpdate_rmf", byMethodSuite(), algorithm9,
         "--QEL FAIL. status = -8 in qelsHashInit_rmf: qelStsNullPtrErr: Null pointer error\n", TB_RES_FUNCFAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << ": " << c.what);
        tbTest* test = registeredTest(c.function);
        ASSERT_NE(nullptr, test);
        // The same opening steps as in walkTest. The lists are changed only after them, so that
        // nothing these steps set can replace the change.
        test->beginTest();
        ASSERT_TRUE(test->canStart());
        test->parmsFromIstrm();
        c.adjust(c.view);
        // Built within the loop and after the preparation, so the text holds only what loopData
        // writes for this case.
        ConsoleCapture console(MSG_ERROR);
        test->loopData();
        EXPECT_EQ(c.line, console.text());
        // The result is a static shared by the tests, so it is read before the next case begins
        // another one.
        EXPECT_EQ(c.result, tbTest::m_currentResult);
    }
}

// A combination whose state the library refuses still frees that state, once.
TEST(HashBench, FailedInitialisationFreesTheStateOnce)
{
    // Four walks, two tests in each generic source. The checks on freeing are in walkTest, which
    // looks at the heap and the tracked blocks after flushData; the lambdas here only cause the
    // failure and confirm it.
    for (const SuiteView* view : {&byIdSuite(), &byMethodSuite()}) {
        for (tbTest* test : testsOf(view->source)) {
            SCOPED_TRACE(test->funcName().c_str());
            ConsoleCapture console(MSG_ERROR);
            const std::vector<Combination> seen = walkTest(
                *test, *view, 1, [](bool prepared) { EXPECT_FALSE(prepared); },
                [view] {
                    // Only the algorithm list is replaced. The length list keeps its several
                    // entries, so a single combination seen proves that the walk stopped at the
                    // failure and did not just run out of lengths.
                    view->hashAlg->reset();
                    view->hashAlg->add(9);
                });
            EXPECT_EQ(1u, seen.size());  // the failure ends the test
            EXPECT_NE(std::string::npos, console.text().find("--QEL FAIL. "));
        }
    }
}

TEST(HashBench, OnlyTheHotHashTestsRunWithHotOnly)
{
    tbConditions none;
    // m_hot is static and affects the tests that run later in this program, so it is put back
    // before the expectation is checked.
    const int saved = tbTest::m_hot;
    tbTest::m_hot = 2;
    std::vector<std::string> selected;
    for (const Suite& s : suites())
        for (tbTest* test : testsOf(s.view.source))
            if (test->tobeRun(none))
                selected.push_back(test->funcName().c_str());
    tbTest::m_hot = saved;
    EXPECT_EQ((std::vector<std::string>{"qelsSHA1Update", "qelsMD5Update"}), selected);
}
