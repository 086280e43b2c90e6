// The integer public-key benchmarks: parameters, result rows under a fake clock, the prime
// benchmark's retries, their set-up against the real library, and the tracked blocks left after
// a set-up that failed at any step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_foundation/capture.h"
#include "bench_vectors/fixture.h"
#include "foundation/cpu_ticker.h"
#include "foundation/tb_base.h"
#include "layer/lxcp.h"
#include "layer/lxvector.h"
#include "probe.h"
#include "session/tb_clock.h"
#include "session/tb_registry.h"
#include "session/tb_run_settings.h"
#include "session/tb_test_list.h"
#include "support/bench_suite_fixture.h"

namespace {

// Returns the magnitude as 32-bit words, least significant first. The 512-word buffer is cut to
// the length the library reports, so two vectors are equal only when both length and value agree.
// The sign is fetched because the call delivers it, but it is dropped.
std::vector<uint32_t> words(const _cpBigNum* bn)
{
    std::vector<uint32_t> w(512);
    QelsBigNumSGN sign;
    int len = 0;
    EXPECT_EQ(qelStsNoErr, qelsGet_BN(&sign, &len, w.data(), bn));
    w.resize((size_t)len);
    return w;
}

// A wrapper that lets the library's comparison stand inside an expectation. The result is preset
// to 99 so that the return value is defined even if the call fails without writing it; the status
// check reports that failure separately.
uint32_t compare(const _cpBigNum* a, const _cpBigNum* b)
{
    uint32_t result = 99;
    EXPECT_EQ(qelStsNoErr, qelsCmp_BN(a, b, &result));
    return result;
}

// No tracked block before or after a test.
class Suites : public BenchSuiteTest {
protected:
    void SetUp() override
    {
        BenchSuiteTest::SetUp();
        // Checked before the body runs, so that a block left by an earlier test is not blamed on
        // this one. A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(liveBlocks().empty());
    }
    void TearDown() override
    {
        BenchSuiteTest::TearDown();
        // Looked at after the base tear-down, so blocks which that step still releases are not
        // counted.
        EXPECT_TRUE(liveBlocks().empty()) << "a tracked block was left";
    }

    // A whole run over the values given to `parm`; the console (with `mask`) and the results
    // table (rows with the parameter-name line first) are captured.
    static tbResult run(const char* function, const char* parm, const char* values, OutputLevel mask,
                        std::string* console, std::string* table)
    {
        // Replaces the values for this one parameter in the shared data list, so the run covers
        // the given lengths instead of the full built-in list. Several values are separated by
        // semicolons, as in "64;128".
        g_istrm.m_dataList.set(parm, values);
        // Makes the table start with the line of parameter names that the expected texts begin
        // with.
        g_runSettings.nameMode = 1;
        // Both captures must exist before the benchmark runs, and their texts are copied out below
        // while they are still in scope.
        ConsoleCapture out(mask);
        TableCapture rows(g_cstrm);
        const tbResult r = registered(function)->run();
        *console = out.text();
        *table = rows.text();
        return r;
    }
};

// Starts each registered benchmark and compares the description of its parameters, in order, with
// the expected text. A missing, additional or reordered parameter fails as well as a changed
// value, because whole vectors are compared.
TEST_F(Suites, ParametersOfEachTest)
{
    // The set-up tests further down choose a length by its zero-based position in these lists:
    // position 9 here is 1024, position 1 is 128. Inserting a value therefore shifts what those
    // tests measure.
    const std::string mont = "64; 128; 160; 192; 224; 256; 384; 512; 768; 1024; 1280; 1536; 1792; 2048; 2304; "
                             "2560; 2816; 3072; 3328; 3584; 3840; 4096";
    // This list has 544, at position 8, which the list for the Montgomery functions lacks. It is
    // the one length here that is not a multiple of 64 or 160 but of 32: 17 words.
    const std::string div = "64; 128; 160; 192; 224; 256; 384; 512; 544; 1024; 2048; 4096";
    const std::string add = "64; 128; 160; 192; 224; 256; 384; 512; 1024; 2048; 4096";
    // The generator's lengths are the arithmetic ones with three longer values added, so a change
    // to the shorter list changes both expectations.
    const std::string prng = add + "; 8192; 16384; 32768";
    const std::string rsa = "128; 256; 512; 1024; 2048; 3072; 4096";
    const struct {
        const char* function;
        std::vector<std::string> parms;
    } cases[] = {
        {"qelsDiv_BN", {"src2_length(bits) = " + div, "src1_length/src2_length = 2"}},
        {"qelsMod_BN", {"src2_length(bits) = " + div, "src1_length/src2_length = 2"}},
        {"qelsGcd_BN", {"length(bits) = " + div}},
        {"qelsModInv_BN", {"length(bits) = " + div}},
        {"qelsAdd_BN", {"bitLength = " + add}},
        {"qelsSub_BN", {"bitLength = " + add}},
        {"qelsMul_BN", {"bitSrcLength = " + add}},
        {"qelsMAC_BN_I", {"bitSrcLength = " + add}},
        {"qelsMontSet", {"length(dwords) = " + mont}},
        {"qelsMontForm", {"length(dwords) = " + mont, "length-1 = 1"}},
        {"qelsMontMul", {"length(dwords) = " + mont, "length-1 = 1", "length-1 = 1"}},
        {"qelsMontExp", {"length(dwords) = " + mont, "length-1 = 1", "length-1 = 1"}},
        {"qelsPrimeTest", {"bitLength(bits) = " + mont}},
        {"qelsPRNGen", {"bitLength(bits) = " + prng}},
        {"qelsRSA_Encrypt", {"N-bitLength = " + rsa, "public exp value = 3; 17; 65537"}},
        {"qelsRSA_Decrypt p_cpngrsa.cpp", {"N-bitLength = " + rsa, "public exp value = 3"}},
        {"qelsRSA_Decrypt p_cpngrsa_nocrt.cpp", {"bitLength = " + rsa}},
        {"qelsDLPSharedSecretDH", {"for (bitSizeP = 512; bitSizeP <= 4096; bitSizeP += 256)"}},
        {"qelsDLPSignDSA", {"for (bitSizeP = 512; bitSizeP <= 1024; bitSizeP += 64)"}},
        {"qelsDLPVerifyDSA", {"for (bitSizeP = 512; bitSizeP <= 1024; bitSizeP += 64)"}},
        {"qelsDLPPublicKey", {"for (bitSizeP = 512; bitSizeP <= 4096; bitSizeP += 256)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        lxcpTest* t = registered(c.function);
        // The parameters are read only after beginTest and canStart, the same order in which the
        // other tests here bring up a registered benchmark by hand.
        t->beginTest();
        ASSERT_TRUE(t->canStart());
        std::vector<std::string> parms;
        for (tbList<tbParameter*>::iterator it = t->parms().begin(); it != t->parms().end(); ++it)
            parms.push_back((*it)->description().c_str());
        // Both sides are string vectors, so a mismatch prints the two complete lists under the
        // function's trace.
        EXPECT_EQ(c.parms, parms);
    }
}

// One length of one test per source: the parameter-name line and the row, with the fake
// clock's 1000 clocks per call.
TEST_F(Suites, ResultRows)
{
    // The expected cells follow from the value given. For the division, 64 with a length ratio of
    // 2 gives 128 and 64; for the Montgomery product, 1024 with "length-1" gives 1023 twice. For
    // encryption, 17 is 10001 in binary, so its size is 5 and its weight 2, and 65537 gives 17 and
    // 2.
    const struct {
        const char* function;
        const char* parm;
        const char* value;
        const char* table;
    } cases[] = {
        {"qelsDiv_BN", "src2_length(bits)", "64",
         "qelsDiv_BN,bit,-,bitLength1,bitLength2,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsDiv_BN,bit,-,128,64,-,-,-,-,nLps=10,1000,-,1,-\n"},
        {"qelsAdd_BN", "bitLength", "64",
         "qelsAdd_BN,bit,-,bitLength,-,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsAdd_BN,bit,-,64,-,-,-,-,-,nLps=10,1000,-,1,-\n"},
        {"qelsMontMul", "length(dwords)", "1024",
         "qelsMontMul,bit,-,length(dwords),length-1,length-1,-,-,-,parmNames,-,-,-,-\n"
         "qelsMontMul,bit,-,1024,1023,1023,-,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsPrimeTest", "bitLength(bits)", "64",
         "qelsPrimeTest,bit,-,bitLength(bits),-,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsPrimeTest,bit,-,64,-,-,-,-,-,nLps=10,1000,-,1,-\n"},
        {"qelsPRNGen", "bitLength(bits)", "64",
         "qelsPRNGen,bit,-,bitLength(bits),-,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsPRNGen,bit,-,64,-,-,-,-,-,nLps=10,1000,-,1,-\n"},
        // e's size and weight, or "-", "-", "CRT", or d's size and weight and "fix window"; the
        // name line keeps the parameters' names.
        {"qelsRSA_Encrypt", "N-bitLength", "128",
         "qelsRSA_Encrypt,1u,-,N-bitLength,public exp value,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsRSA_Encrypt,1u,-,128,2,2,3,-,-,nLps=10,1000, ,1,-\n"
         "qelsRSA_Encrypt,1u,-,128,5,2,17,-,-,nLps=10,1000, ,1,-\n"
         "qelsRSA_Encrypt,1u,-,128,17,2,65537,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsRSA_Decrypt p_cpngrsa.cpp", "N-bitLength", "128",
         "qelsRSA_Decrypt,1u,-,N-bitLength,public exp value,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsRSA_Decrypt,1u,-,128,-,-,CRT,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsRSA_Decrypt p_cpngrsa_nocrt.cpp", "bitLength", "128",
         "qelsRSA_Decrypt,1u,-,bitLength,-,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsRSA_Decrypt,1u,-,128,127,68,fix window,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsDLPSharedSecretDH", "bitSizeP", "512",
         "qelsDLPSharedSecretDH,1u,-,bitSizeP,bitSizeR,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsDLPSharedSecretDH,1u,-,512,256,-,-,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsDLPSignDSA", "bitSizeP", "512",
         "qelsDLPSignDSA,1u,-,bitSizeP,bitSizeR,-,-,-,-,parmNames,-,-,-,-\n"
         "qelsDLPSignDSA,1u,-,512,160,-,-,-,-,nLps=10,1000, ,1,-\n"},
        {"qelsDLPPublicKey", "bitSizeP", "512",
         "qelsDLPPublicKey,1u,-,bitSizeP,privateKeySize,privateKeyWeight,-,-,-,parmNames,-,-,-,-\n"
         "qelsDLPPublicKey,1u,-,512,255,136,-,-,-,nLps=10,1000, ,1,-\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        std::string console, table;
        // Only the one parameter is narrowed; others keep all their values. That is why encryption
        // at 128 bits yields three rows, one for each public exponent.
        EXPECT_EQ(TB_RES_OK, run(c.function, c.parm, c.value, (OutputLevel)MSG_ERROR, &console, &table));
        // The whole table is compared as one text, so an unexpected additional row or a changed
        // separator fails too. The decryption and public-key rows hold the size and weight of
        // generated numbers, so they also depend on the data being the same on each run.
        EXPECT_EQ(c.table, table);
    }
}

// Counts the places where the piece starts. The search resumes one character after the last hit,
// so overlapping hits count separately: "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Generation is retried on status 25 up to six calls (its lines are shown with -L P); a length
// without a prime is skipped and the test's end says so: 9 when no length was measured, else 5,
// shown as 1 unless the console shows warnings.
TEST_F(Suites, PrimeGenerationRetries)
{
    const QelStatusCode kNoPrime = qelStsInsufficientEntropy;
    // The three masks build on each other: errors, then warnings, then the performance lines that
    // show each generation call. The same script can thus be judged with and without its messages.
    const OutputLevel errors = (OutputLevel)MSG_ERROR;
    const OutputLevel warnings = (OutputLevel)(MSG_ERROR | MSG_WARNING);
    const OutputLevel progress = (OutputLevel)(MSG_ERROR | MSG_WARNING | MSG_PERF);
    // Exactly as many answers as one length may use up. With two lengths the first consumes all
    // six, and the second finds the script empty, so its call generates a real prime.
    const std::deque<QelStatusCode> sixNoPrime(6, kNoPrime);
    const struct {
        const char* what;
        std::deque<QelStatusCode> script;
        const char* lengths;
        OutputLevel mask;
        // With "64;128" and six answers of 25, the first length prints six calls and the second
        // one more, which makes 7 call lines, 6 lines with status 25 and 1 result row.
        int callLines, noPrimeLines, rows;
        // The same data can give two results: with one of two lengths skipped, the run returns
        // TB_RES_OK while only errors are shown, and TB_RES_FUNCWRN once warnings are shown.
        tbResult result;
    } cases[] = {
        {"25 five times, then a prime", {kNoPrime, kNoPrime, kNoPrime, kNoPrime, kNoPrime, 0}, "64", progress, 6, 5,
         1, TB_RES_OK},
        {"no prime, nothing measured", sixNoPrime, "64", errors, 0, 0, 0, TB_RES_FUNCFAIL},
        {"no prime at one of two lengths", sixNoPrime, "64;128", errors, 0, 0, 1, TB_RES_OK},
        {"the same with warnings shown", sixNoPrime, "64;128", warnings, 0, 0, 1, TB_RES_FUNCWRN},
        {"the same with its lines", sixNoPrime, "64;128", progress, 7, 6, 1, TB_RES_FUNCWRN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning replaces whatever script an earlier case may have left, so every case begins
        // with its own answers.
        probe::scripts["qelsPrimeGen"] = c.script;
        std::string console, table;
        EXPECT_EQ(c.result, run("qelsPrimeTest", "bitLength(bits)", c.lengths, c.mask, &console, &table));
        EXPECT_EQ(c.callLines, count(console, " >>>        qelsPrimeGen call #")) << console;
        // One status line is expected for each call line, whether the call found a prime or not.
        EXPECT_EQ(c.callLines, count(console, " >>>        status="));
        EXPECT_EQ(c.noPrimeLines, count(console, " >>>        status=25: qelStsInsufficientEntropy"));
        // The call lines appear only with the performance level. Where they do, call 6 must be
        // among them, the last one allowed for a length.
        if (c.callLines > 0) {
            EXPECT_NE(std::string::npos, console.find(" >>>        qelsPrimeGen call #6 ..... \n"));
        }
        // The leading line break keeps the line of parameter names out of the count, since that
        // line opens the table and has nothing before it.
        EXPECT_EQ(c.rows, count(table, "\nqelsPrimeTest,bit,-,"));
        // A script that ends in a status other than 0 means that its length was given up, which is
        // when the closing note is due. It is expected once, and only if the mask shows warnings.
        const bool skipped = c.script.back() != 0;
        EXPECT_EQ(skipped && (c.mask & MSG_WARNING) ? 1 : 0,
                  count(console, "--QEL NOTE. status = 25 in qelsPrimeTest: "));
    }
}

// The operands the measured calls get, checked with the library.
TEST_F(Suites, SetUpAgainstTheLibrary)
{
    for (int length : {0, 8}) {  // 64 and 544 bits
        SCOPED_TRACE(length);
        lxcpTest* gcd = prepared("qelsGcd_BN", length);
        // The operands are read before m_funcCall is used, so the set-up itself must already have
        // called the function. That call is also what leaves 1 in q.
        ASSERT_TRUE(gcd->initData());
        const _cpBigNum* a = (const _cpBigNum*)probe::gcd.p[0];
        const _cpBigNum* m = (const _cpBigNum*)probe::gcd.p[1];
        const _cpBigNum* q = (const _cpBigNum*)probe::gcd.p[2];
        EXPECT_EQ((uint32_t)qelCmpLess, compare(a, m));
        EXPECT_EQ(std::vector<uint32_t>{1}, words(q)) << "q = gcd(a, m) = 1";
        // A second call on the same operands must again give 1, because a benchmark repeats its
        // call many times on one set-up.
        EXPECT_EQ(qelStsNoErr, gcd->m_funcCall());
        EXPECT_EQ(std::vector<uint32_t>{1}, words(q));
        // The operand pointers belong to the current set-up and are not used after this point;
        // flushing gives its blocks back before the next benchmark is prepared.
        gcd->flushData();

        lxcpTest* inv = prepared("qelsModInv_BN", length);
        ASSERT_TRUE(inv->initData());
        EXPECT_EQ(qelStsNoErr, inv->m_funcCall()) << "a has an inverse";
        // The value to invert must be below the modulus. That the call above succeeded already
        // shows the two have no common factor.
        EXPECT_EQ((uint32_t)qelCmpLess, compare((const _cpBigNum*)probe::modInv.p[0], (const _cpBigNum*)probe::modInv.p[1]));
        inv->flushData();
    }

    for (int length : {0, 9}) {  // 64 and 1024 bits
        SCOPED_TRACE(length);
        lxcpTest* mul = prepared("qelsMontMul", length);
        ASSERT_TRUE(mul->initData());
        ASSERT_EQ(qelStsNoErr, mul->m_funcCall());
        // The buffer is sized for 512 words first, because qelsMontGet writes through the raw
        // pointer. It is then cut to the reported length.
        std::vector<uint32_t> modulus(512);
        int len = 0;
        ASSERT_EQ(qelStsNoErr, qelsMontGet(modulus.data(), &len, (const _cpMontgomery*)probe::montMul.p[2]));
        modulus.resize((size_t)len);
        for (int i : {0, 1}) {
            const std::vector<uint32_t> operand = words((const _cpBigNum*)probe::montMul.p[i]);
            // Equal word counts are needed for the comparison below: a word-by-word comparison
            // from the top matches the numeric order only for numbers of the same length.
            EXPECT_EQ(modulus.size(), operand.size());
            // The words are stored least significant first, so both are walked backwards. For {5,
            // 1} against {0, 2} the first pair compared is 1 and 2, which correctly makes the
            // first smaller; walking forwards would compare 5 with 0.
            EXPECT_TRUE(std::lexicographical_compare(operand.rbegin(), operand.rend(), modulus.rbegin(), modulus.rend()))
                << "operand " << i << " below the modulus";
        }
        ASSERT_EQ(qelStsNoErr, mul->m_funcCall());  // the measured set of a modulus
        mul->flushData();

        lxcpTest* set = prepared("qelsMontSet", length);
        ASSERT_TRUE(set->initData());
        ASSERT_EQ(qelStsNoErr, set->m_funcCall());
        const uint32_t* n = (const uint32_t*)probe::montSet.p[0];
        // The probe keeps every argument in a pointer slot, so the word count comes back through
        // intptr_t. This local name hides the helper function words() until the end of the loop
        // body.
        const int words = (int)(intptr_t)probe::montSet.p[1];
        // The expected length is the one read from the modulus of the product benchmark above.
        // Both benchmarks use the same list of lengths, so the same position must give the same
        // word count.
        EXPECT_EQ(len, words);
        // Montgomery reduction works modulo a power of two that must share no factor with the
        // modulus, so an even modulus cannot be used. At 64 bits the next check looks at the top
        // bit of word 1, which is bit 63 of the number.
        EXPECT_EQ(1u, n[0] & 1u) << "odd";
        EXPECT_EQ(0x80000000u, n[words - 1] & 0x80000000u) << "exactly as long as the length";
        set->flushData();
    }
}

// The same prime and the same generator bits on every run.
TEST_F(Suites, RunsRepeatTheirData)
{
    // One slot for each of the two runs; the comparison at the end needs both copies to outlive
    // their set-ups.
    std::vector<uint32_t> primes[2], bits[2];
    for (int run = 0; run < 2; ++run) {
        lxcpTest* prime = prepared("qelsPrimeTest", 1);  // 128 bits
        ASSERT_TRUE(prime->initData());
        ASSERT_EQ(qelStsNoErr, prime->m_funcCall());
        // The third argument of the measured call is where the verdict is written, so this
        // confirms that the benchmark tests a number the library accepts as prime.
        EXPECT_EQ(qelIsPrime, *(const QelCheckVerdict*)probe::primeTest.p[2]);
        // Room for 128 / 32 = 4 words has to be there before qelsPrimeGet writes into the vector.
        primes[run].resize(4);
        int len = 0;
        ASSERT_EQ(qelStsNoErr, qelsPrimeGet(primes[run].data(), &len, (const _cpPrime*)probe::primeTest.p[0]));
        EXPECT_EQ(4, len);
        EXPECT_EQ(0x80000000u, primes[run][3] & 0x80000000u) << "128 bits";
        prime->flushData();

        // Brought up by hand instead of through prepared(), because 100 bits is not in the
        // built-in list and has to come in through the data list.
        lxcpTest* prng = registered("qelsPRNGen");
        prng->beginTest();
        ASSERT_TRUE(prng->canStart());
        g_istrm.m_dataList.set("bitLength(bits)", "100");
        prng->parmsFromIstrm();
        prng->m_firstStep = true;
        ASSERT_TRUE(prng->canContinue());
        ASSERT_TRUE(prng->initData());
        ASSERT_EQ(qelStsNoErr, prng->m_funcCall());
        const uint32_t* out = (const uint32_t*)probe::prngGen.p[0];
        // Finds the tracked block that starts at the output address to learn its size. 100 bits do
        // not fill whole words: they round up to 4 words, so 16 bytes are needed, not 13.
        for (const LiveBlock& b : liveBlocks()) {
            if (b.p == out) {
                EXPECT_LE(16, b.size) << "room for the 4 words of 100 bits";
            }
        }
        // Copied before flushData, which releases the output.
        bits[run].assign(out, out + 4);
        prng->flushData();
    }
    EXPECT_EQ(primes[0], primes[1]);
    EXPECT_EQ(bits[0], bits[1]);
}

// A set-up that fails at any of its library calls leaves nothing behind once flushed.
TEST_F(Suites, FailedSetUpLeavesNoBlock)
{
    // Takes up the messages that the forced failures print. Their text is not examined here.
    ConsoleCapture console((OutputLevel)MSG_ERROR);
    // Calls whose status a set-up does not look at: the RSA input's draw and reduction, and the DSA
    // digest's comparison with R and reduction, on temporaries of their own.
    const std::vector<std::string> none, rsa = {"qelsPRNGen_BN", "qelsMod_BN"},
                                         dsa = {"qelsBigNumGetSize", "qelsBigNumInit", "qelsCmp_BN", "qelsMod_BN"};
    const struct {
        const char* function;
        // A reference, so the name lists above must be declared before this table and live as long
        // as it does.
        const std::vector<std::string>& ignored;
    } cases[] = {{"qelsGcd_BN", none},       {"qelsMul_BN", none},
                 {"qelsMontExp", none},      {"qelsPrimeTest", none},
                 {"qelsPRNGen", none},       {"qelsRSA_Encrypt", rsa},
                 {"qelsRSA_Decrypt p_cpngrsa_nocrt.cpp", rsa}, {"qelsDLPSharedSecretDH", none},
                 {"qelsDLPVerifyDSA", dsa},  {"qelsDLPPublicKey", none}};
    for (const auto& c : cases) {
        const char* function = c.function;
        SCOPED_TRACE(function);
        lxcpTest* t = prepared(function);
        int steps = 0;
        // Each round runs the set-up again with a different call failing, counted from 0. With a
        // set-up of four calls, rounds 0 to 3 each fail one; round 4 records four calls, finds 4
        // <= 4 and ends the loop with steps at 4.
        for (;; ++steps) {
            // Comes before failAt is set, so that the recorded calls are those of this round alone
            // and an index into them names the call that failed.
            probe::reset();
            probe::failAt = steps;
            const bool ok = t->initData();
            // Flushed whether or not the set-up succeeded; a failed one may have created some of
            // its blocks already.
            t->flushData();
            EXPECT_TRUE(liveBlocks().empty()) << "failing call " << steps;
            // Fewer calls than the chosen index means nothing was made to fail, so this last round
            // must succeed. It also keeps the index below within the recorded calls.
            if ((int)probe::calls.size() <= steps) {
                EXPECT_TRUE(ok) << "no call failed";
                break;
            }
            const bool seen = std::find(c.ignored.begin(), c.ignored.end(), probe::calls[steps]) == c.ignored.end();
            // A call that is not on the ignored list must make the set-up fail. For a listed name
            // either outcome passes, because the list goes by name and the same function may also
            // be called where its status does count.
            if (seen || !ok) {
                EXPECT_FALSE(ok) << probe::calls[steps];
            }
        }
        // At least four calls have to be failed in turn, so a set-up whose calls bypass the probe
        // cannot pass by ending in the first round.
        EXPECT_LE(4, steps);
    }
}

// The RSA set-up: the same key and input each time for one combination, the input below the
// modulus, and the measured calls succeed on them.
TEST_F(Suites, RsaSetUpRepeatsItsKey)
{
    // Each at 512 bits and e = 3: the exponent varies fastest in the encryption test.
    const struct {
        const char* function;
        // Zero-based number of the parameter combination. 512 is the third length, so with three
        // exponents per length it starts at 2 * 3 = 6; the decryption tests have one combination
        // per length, which gives 2.
        int index;
    } cases[] = {{"qelsRSA_Encrypt", 6}, {"qelsRSA_Decrypt p_cpngrsa.cpp", 2}, {"qelsRSA_Decrypt p_cpngrsa_nocrt.cpp", 2}};
    for (const auto& c : cases) {
        const char* function = c.function;
        SCOPED_TRACE(function);
        // Taken from the registration name, which includes the source file. The function name used
        // below is the same for both decryption benchmarks and could not tell them apart.
        const bool noCrt = std::string(function).find("nocrt") != std::string::npos;
        std::vector<uint32_t> n[2], d[2], x[2];
        for (int run = 0; run < 2; ++run) {
            lxcpTest* t = prepared(function, c.index);
            ASSERT_TRUE(t->initData());
            ASSERT_EQ(qelStsNoErr, t->m_funcCall());
            const probe::Operands& call = t->funcName().found("Encrypt") ? probe::rsaEncrypt : probe::rsaDecrypt;
            const _cpBigNum* modulus = (const _cpBigNum*)probe::rsaKeys.p[0];
            n[run] = words(modulus);
            x[run] = words((const _cpBigNum*)call.p[0]);
            // 512 bits are 16 words. Together with the top bit checked next, this shows the
            // modulus has the full length and not a few bits less.
            EXPECT_EQ(16u, n[run].size());
            EXPECT_EQ(0x80000000u, n[run].back() & 0x80000000u) << "512 bits";
            EXPECT_EQ(std::vector<uint32_t>{3}, words((const _cpBigNum*)probe::rsaKeys.p[1]));
            // RSA works on residues modulo n, so an input that is not below n would not be a valid
            // operand.
            EXPECT_EQ((uint32_t)qelCmpLess, compare((const _cpBigNum*)call.p[0], modulus)) << "x < n";
            if (noCrt)
                d[run] = words((const _cpBigNum*)probe::rsaKeys.p[2]);
            t->flushData();
        }
        EXPECT_EQ(n[0], n[1]);
        EXPECT_EQ(x[0], x[1]);
        EXPECT_EQ(d[0], d[1]);
        // Without the private exponent both copies of d are empty and the comparison above holds
        // trivially. This makes sure that they are filled exactly for the benchmark without CRT.
        EXPECT_EQ(noCrt, !d[0].empty());
    }
}

// Joins the words of P, R and G into one vector, so that two whole domains can be compared at
// once. wordsP is the length of P in words, and every number is read into a big number of that
// size.
std::vector<uint32_t> domain(_cpDLP* dlp, int wordsP)
{
    std::vector<uint32_t> all;
    for (QelDLPParamTag tag : {qelDLPPrimeP, qelDLPPrimeR, qelDLPBaseG}) {
        std::vector<uint8_t> room(4096);
        _cpBigNum* bn = (_cpBigNum*)room.data();
        // The raw bytes become a big number only through this call, so it has to come before the
        // parameter is read into them.
        EXPECT_EQ(qelStsNoErr, qelsBigNumInit(wordsP, bn));
        EXPECT_EQ(qelStsNoErr, qelsDLPGetDP(bn, tag, dlp));
        const std::vector<uint32_t> w = words(bn);
        all.insert(all.end(), w.begin(), w.end());
    }
    return all;
}

// The discrete-log set-up at 512 bits: the same domain parameters each time, and a signature
// that the verification set-up made verifies.
TEST_F(Suites, DlpSetUpRepeatsItsDomain)
{
    for (const char* function : {"qelsDLPSharedSecretDH", "qelsDLPVerifyDSA", "qelsDLPPublicKey"}) {
        SCOPED_TRACE(function);
        std::vector<uint32_t> params[2];
        for (int run = 0; run < 2; ++run) {
            lxcpTest* t = prepared(function);
            ASSERT_TRUE(t->initData());
            ASSERT_EQ(qelStsNoErr, t->m_funcCall());
            const bool verify = t->funcName().found("Verify");
            // The position of the context depends on the function: argument 3 for the shared
            // secret, argument 2 for verification and for the public key. A further function in
            // the loop needs its position checked here.
            _cpDLP* dlp = (_cpDLP*)probe::dlpCall.p[verify ? 2 : t->funcName().found("DH") ? 3 : 2];
            if (verify) {
                // The verdict is written by the measured call, so it is read only after
                // m_funcCall. A valid result shows that key, digest and signature of the set-up
                // fit together.
                EXPECT_EQ(qelDLValid, *(const QelDLPResult*)probe::dlpCall.p[1]);
            }
            params[run] = domain(dlp, 16);
            // P alone takes 16 words at 512 bits, so at least 17 shows that something of R or G
            // was read as well.
            EXPECT_LE(16u + 1u, params[run].size());
            t->flushData();
        }
        EXPECT_EQ(params[0], params[1]);
    }
}

// Key and parameter generation are called again only while they find nothing, up to their
// bound; the last status is reported once under the generator's name and ends the set-up.
TEST_F(Suites, GenerationIsBounded)
{
    const QelStatusCode kNone = qelStsInsufficientEntropy;
    const struct {
        const char* function;
        const char* generator;
        // The highest number of generator calls in one set-up; the scripts below are built from
        // it.
        int bound;
    } generators[] = {
        {"qelsRSA_Encrypt", "qelsRSA_GenerateKeys", 100},
        {"qelsRSA_Decrypt p_cpngrsa_nocrt.cpp", "qelsRSA_GenerateKeys", 100},
        {"qelsDLPSharedSecretDH", "qelsDLPGenerateDH", 16},
        {"qelsDLPSignDSA", "qelsDLPGenerateDSA", 16},
    };
    for (const auto& g : generators) {
        // Built anew for each generator because the script lengths follow its bound. For 100, the
        // first case scripts 99 empty answers and leaves call 100 to the library, while the second
        // scripts all 100 and so allows no further call.
        const struct {
            const char* what;
            std::deque<QelStatusCode> script;
            bool ok;
            int calls;
            // Null where the set-up succeeds and no message may appear.
            const char* line;
        } cases[] = {
            {"found on the last attempt", std::deque<QelStatusCode>((size_t)g.bound - 1, kNone), true, g.bound,
             nullptr},
            {"nothing found", std::deque<QelStatusCode>((size_t)g.bound, kNone), false, g.bound,
             "--QEL NOTE. status = 25 in "},
            {"an error ends at once", {kNone, qelStsSizeErr}, false, 2, "--QEL FAIL. status = -6 in "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(g.function) + ": " + c.what);
            lxcpTest* t = prepared(g.function);
            // Follows prepared(), so calls recorded while preparing do not enter the count.
            probe::reset();
            probe::scripts[g.generator] = c.script;
            // Warnings have to be shown, because status 25 is reported as a note and would stay
            // hidden with errors alone.
            ConsoleCapture console((OutputLevel)(MSG_ERROR | MSG_WARNING));
            EXPECT_EQ(c.ok, t->initData());
            t->flushData();
            EXPECT_EQ(c.calls, std::count(probe::calls.begin(), probe::calls.end(), g.generator));
            // However many attempts were made, the generator is named once: 100 empty answers must
            // not give 100 lines.
            EXPECT_EQ(c.line ? 1 : 0, count(console.text(), std::string("in ") + g.generator)) << console.text();
            if (c.line) {
                EXPECT_NE(std::string::npos, console.text().find(c.line + std::string(g.generator) + ": "));
            }
        }
    }
}

}  // namespace
