/* Prime testing and generation: the small-prime table, the verdicts of trial division and
 * Miller-Rabin (Mersenne primes accepted, Carmichael numbers and strong pseudoprimes
 * rejected), failing callbacks, generation from a seeded generator, the context's number and
 * its packed image. */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "support/big_numbers.h"
#include "modular/prime.h"
#include "modular/prng.h"
#include "support/placed.h"
#include "support/seeded_prng.h"

namespace {

using bntest::BigNum;
using bntest::H;
using bntest::W;
using bntest::Words;

// EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so need a void
// function.
int primeSize(int maxBits)
{
    int size = 0;
    EXPECT_EQ(qelsPrimeGetSize(maxBits, &size), qelStsNoErr);
    return size;
}

/* A context in its own memory (support/placed.h), guarded after its size. */
class PrimeCtx : public qeltest::Placed {
public:
    // The base is constructed before p_, so the pointer is taken from memory that already has the
    // queried size. The size query and the init must be given the same maxBits.
    explicit PrimeCtx(int maxBits, int misalign = 1) : Placed(primeSize(maxBits), misalign), p_(as<_cpPrime>())
    {
        EXPECT_EQ(qelsPrimeInit(maxBits, p_), qelStsNoErr);
    }
    _cpPrime* ptr() { return p_; }
    bool tailIntact() const { return guardIntact(); }
    std::string number()
    {
        // Room for the longest number the context can hold and one word more. The get reports the
        // significant words in len, and the cut to len makes the string 8 digits per such word,
        // with leading zeros kept: 3 reads "00000003".
        Words w(PRIME_LEN(PRIME_STATE(p_)) + 1);
        int len = 0;
        EXPECT_EQ(qelsPrimeGet(w.data(), &len, p_), qelStsNoErr);
        w.resize(len);
        return H(w);
    }

private:
    _cpPrime* p_;
};

/* The witnesses' source: the seeded generator, with this default seed. */
class Witnesses : public qeltest::SeededPrng {
public:
    // Objects made with the same seed replay the same draws, so a test that wants other witnesses
    // has to pass another seed.
    explicit Witnesses(const std::string& seed = "2718281828459045235360287471352662497757") : SeededPrng(seed) {}
};

/* 2^p - 1 in hex. */
std::string mersenne(int p)
{
    // The p % 4 bits left over above the full hex digits give a leading 1, 3 or 7: p = 61 gives
    // "1" and 15 f's, p = 127 gives "7" and 31 f's. When p is a multiple of 4 there is no leading
    // digit, so the '0' of the string is never picked.
    std::string top = p % 4 ? std::string(1, "0137"[p % 4]) : "";
    return top + std::string((size_t)(p / 4), 'f');
}

int verdictBN(const std::string& hex, int nTrials, _cpPrime* ctx, void* rnd)
{
    // 80 words hold 2560 bits, enough for the 2203-bit number of the large test.
    BigNum n(80, hex);
    QelCheckVerdict v = (QelCheckVerdict)0;
    EXPECT_EQ(qelsPrimeTest_BN(n.ptr(), nTrials, &v, ctx, qelsPRNGen, rnd), qelStsNoErr) << hex;
    return v;
}

TEST(Prime, SmallPrimeTable)
{
    EXPECT_EQ(PrimeList[0].prime, 2u);
    EXPECT_EQ(PrimeList[PRIME_LIST_SIZE - 1].prime, 17863u);
    for (int i = 0; i < PRIME_LIST_SIZE; i++) {
        if (i) {
            // Strict order also rules out duplicates.
            ASSERT_LT(PrimeList[i - 1].prime, PrimeList[i].prime);
        }
        // The reciprocal is 2^32 / p rounded down, for example 0x55555555 for 3. It fits 32 bits
        // because the smallest prime is 2, which gives 2^31; the dividend itself needs the 64-bit
        // constant.
        ASSERT_EQ(PrimeList[i].reciprocal, (uint32_t)((1ull << 32) / PrimeList[i].prime));
    }
}

// One number in hex, the verdict expected for it, and its description for the failure trace.
struct Case {
    std::string hex;
    int verdict;
    const char* what;
};

TEST(Prime, Verdicts)
{
    const std::vector<Case> cases = {
        {"0", qelIsComposite, "0"},
        {"1", qelIsComposite, "1"},
        {"2", qelIsPrime, "2"},
        {"3", qelIsPrime, "3"},
        {"4", qelIsComposite, "4"},
        {"45c7", qelIsPrime, "17863, the table's last prime"},
        {"1304e0b1", qelIsComposite, "17863^2, by trial division"},
        {"231", qelIsComposite, "561, a Carmichael number"},
        {"45d9", qelIsPrime, "17881, the first prime above the table"},
        {"13116c6b", qelIsComposite, "17881 * 17891, by Miller-Rabin"},
        {"351591274f9af9fb", qelIsComposite, "3825123056546413051, strong pseudoprime to bases 2..37"},
        {mersenne(61), qelIsPrime, "2^61 - 1"},
        {mersenne(67), qelIsComposite, "2^67 - 1 = 193707721 * 761838257287"},
        {"1b0000000001", qelIsPrime, "27 * 2^40 + 1: s crosses a word"},
        {"190000000000000001", qelIsPrime, "25 * 2^64 + 1: s = 64"},
        {mersenne(89), qelIsPrime, "2^89 - 1"},
        {mersenne(127), qelIsPrime, "2^127 - 1"},
        {"100000000000000000000000000000000", qelIsComposite, "2^128"},
        {"fffffffffffffff7fffffffffffffffe000000000000001", qelIsComposite, "(2^127 - 1)(2^61 - 1)"},
        {mersenne(521), qelIsPrime, "2^521 - 1"},
    };
    // One context serves all the cases, sized for the longest, 2^521 - 1. Numbers of different
    // lengths follow each other in it, so words left over from an earlier case would show in a
    // later verdict.
    PrimeCtx ctx(521);
    Witnesses rnd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(verdictBN(c.hex, 20, ctx.ptr(), rnd.ctx()), c.verdict);
        /* the context's own number, set from words */
        Words w = W(c.hex);
        // The exact bit length: 0x45c7 has 17 leading zeros in its word, so 32 - 17 = 15 bits.
        // Zero is given 1 bit, since __builtin_clz(0) is undefined and the set refuses a length of
        // 0.
        const int bits = w.back() ? 32 * (int)w.size() - __builtin_clz(w.back()) : 1;
        ASSERT_EQ(qelsPrimeSet(w.data(), bits, ctx.ptr()), qelStsNoErr);
        QelCheckVerdict v = (QelCheckVerdict)0;
        ASSERT_EQ(qelsPrimeTest(20, &v, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
        EXPECT_EQ(v, c.verdict);
    }
    EXPECT_TRUE(ctx.tailIntact());
}

#ifdef QEL_TEST_LARGE_SIZES
TEST(Prime, LargeVerdicts)
{
    // Sized for the longest exponent in the list below.
    PrimeCtx ctx(2203);
    Witnesses rnd;
    for (int p : {607, 1279, 2203})
        EXPECT_EQ(verdictBN(mersenne(p), 4, ctx.ptr(), rnd.ctx()), qelIsPrime) << "2^" << p << " - 1";
    /* 2^2203 - 1 times 2^61 - 1 does not fit; 2^1279 - 1 times 2^607 - 1 does */
    BigNum a(80, mersenne(1279)), b(80, mersenne(607)), ab(80);
    // The product has 1279 + 607 = 1886 bits, and both its factors are primes far above the table.
    // Trial division finds nothing, so the verdict has to come from Miller-Rabin.
    ASSERT_EQ(qelsMul_BN(a.ptr(), b.ptr(), ab.ptr()), qelStsNoErr);
    EXPECT_EQ(verdictBN(ab.hex(), 4, ctx.ptr(), rnd.ctx()), qelIsComposite);
}
#endif

/* A callback that writes a fixed number (ceil(nBits/32) words) a number of times, then fails. */
struct Script {
    // Least significant word first; a draw longer than this is filled up with zero words, so an
    // empty value draws 0.
    Words value;
    // Counts the failing call too. A script used for a second run needs this set back to 0, or
    // failAt would already be passed.
    int calls = 0;
    int failAt = -1; /* the call that fails; -1 never */
    QelStatusCode failure = qelStsErr;
};
QelStatusCode scripted(uint32_t* pRand, int nBits, void* p)
{
    Script* s = (Script*)p;
    // The count is compared before it is raised, so failAt 0 fails the first call and failAt 1 the
    // second. A failing call writes nothing to pRand.
    if (s->calls++ == s->failAt)
        return s->failure;
    // Whole words are written, and bits above nBits are not cleared. The one-bit generation test
    // depends on this: it hands out 0xffffffff and expects the generator to cut it to 1.
    for (int i = 0; i < (nBits + 31) / 32; i++)
        pRand[i] = i < (int)s->value.size() ? s->value[i] : 0;
    return qelStsNoErr;
}

TEST(Prime, WitnessThatReducesToZeroBecomesOne)
{
    /* every witness is p itself, so 1 after the reduction, and 1 passes any round: a composite
     * above the table then passes (the callback decides the witnesses) */
    PrimeCtx ctx(64);
    // The value is 17881 * 17891, the same number that the verdict cases reject when the witnesses
    // come from the seeded generator.
    Script s{W("13116c6b")};
    BigNum n(4, "13116c6b");
    QelCheckVerdict v = (QelCheckVerdict)0;
    ASSERT_EQ(qelsPrimeTest_BN(n.ptr(), 3, &v, ctx.ptr(), scripted, &s), qelStsNoErr);
    EXPECT_EQ(v, qelIsPrime);
    // One draw for each of the 3 trials: a witness that reduces to zero is replaced and not drawn
    // again.
    EXPECT_EQ(s.calls, 3);
}

/* A callback failing inside a test gives qelStsErr and no verdict, also inside generation; on
 * a candidate draw the generators return its own status (a positive one as qelStsErr). */
TEST(Prime, FailingCallback)
{
    PrimeCtx ctx(128);
    BigNum n(8, mersenne(127));
    // Two negative statuses, one of them an arbitrary number, and a positive one, as the
    // generators treat the two signs differently.
    for (QelStatusCode failure : std::vector<QelStatusCode>{qelStsBadArgErr, -77, qelStsInsufficientEntropy}) {
        // The value is empty, so the first witness is 0, becomes 1 and passes its round; only then
        // does the test reach the second draw, which is call number 1.
        Script s{{}, 0, 1, failure}; /* the second witness fails */
        // 99 is a marker: if it is still there afterwards, the failed test wrote no verdict.
        QelCheckVerdict v = (QelCheckVerdict)99;
        EXPECT_EQ(qelsPrimeTest_BN(n.ptr(), 5, &v, ctx.ptr(), scripted, &s), qelStsErr);
        EXPECT_EQ(v, (QelCheckVerdict)99);
        ASSERT_EQ(qelsPrimeSet_BN(n.ptr(), ctx.ptr()), qelStsNoErr);
        // The run above left the count at 2, and without the reset failAt 1 would never be met
        // again.
        s.calls = 0;
        EXPECT_EQ(qelsPrimeTest(5, &v, ctx.ptr(), scripted, &s), qelStsErr);
        EXPECT_EQ(v, (QelCheckVerdict)99);

        // Call 0 is the draw of the candidate itself, so this failure comes before any primality
        // test.
        Script first{{}, 0, 0, failure};
        BigNum r(8);
        EXPECT_EQ(qelsPrimeGen_BN(r.ptr(), 127, 5, ctx.ptr(), scripted, &first), failure < 0 ? failure : qelStsErr);
        // Call 0 hands out the candidate 2^127 - 1, which is prime and gets through trial
        // division. Call 1 hands out the same number as the witness, which reduces to zero,
        // becomes 1 and passes. Call 2, the second witness, fails inside the test, so qelStsErr is
        // expected for each of the statuses.
        Script inTest{W(mersenne(127)), 0, 2, failure};
        EXPECT_EQ(qelsPrimeGen(127, 5, ctx.ptr(), scripted, &inTest), qelStsErr);
        inTest.calls = 0;
        EXPECT_EQ(qelsPrimeGen_BN(r.ptr(), 127, 5, ctx.ptr(), scripted, &inTest), qelStsErr);
    }
}

TEST(Prime, GenerationEdges)
{
    PrimeCtx ctx(64);
    Witnesses rnd;
    // A candidate has its top and its low bit set, which at 2 bits leaves 3 as the only possible
    // one, whatever the generator draws.
    ASSERT_EQ(qelsPrimeGen(2, 10, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
    EXPECT_EQ(ctx.number(), "00000003");

    /* one bit: every candidate is 1, rejected without a witness */
    Script s{W("ffffffff")};
    // The generator gives up after 1000 candidates. The call count of exactly 1000 also shows that
    // no witness was drawn for any of them, and the last rejected candidate stays in the context
    // as its number.
    EXPECT_EQ(qelsPrimeGen(1, 10, ctx.ptr(), scripted, &s), qelStsInsufficientEntropy);
    EXPECT_EQ(s.calls, 1000);
    EXPECT_EQ(ctx.number(), "00000001");
}

/* A seeded generator gives the same prime every time, by either form. The regression value is
 * also what a separate model gives (the generator of tests/prng/gen_vectors.py drawing the
 * candidates and witnesses, trial division and Miller-Rabin written out in Python). */
TEST(Prime, SeededGenerationIsReproducible)
{
    const std::string expected256 = "e1eb65da3ac653f82cafc7d9e2ff1d05118a885f08904f8d4d20a30d1571bb63";
    std::string first;
    // The second round starts from new objects and the same seed. Reusing the generator of the
    // first round would continue its sequence and give another prime.
    for (int round = 0; round < 2; round++) {
        PrimeCtx ctx(256);
        Witnesses rnd("123456789abcdef0123456789abcdef012345678");
        ASSERT_EQ(qelsPrimeGen(256, 20, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
        const std::string got = ctx.number();
        // 256 bits are 8 words of 8 digits; a first digit of 8 or more means that bit 255 is set.
        EXPECT_EQ(got.size(), 64u);
        EXPECT_GE(got[0], '8') << "the top bit is set";
        if (round == 0)
            first = got;
        EXPECT_EQ(got, first);
        EXPECT_EQ(got, expected256);

        // This context has room for 300 bits, so the comparison also shows that the prime depends
        // on the requested length and the seed, and not on the capacity of the context.
        PrimeCtx other(300);
        Witnesses same("123456789abcdef0123456789abcdef012345678");
        BigNum r(10);
        ASSERT_EQ(qelsPrimeGen_BN(r.ptr(), 256, 20, other.ptr(), qelsPRNGen, same.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), first);
    }
}

#ifdef QEL_TEST_LARGE_SIZES
TEST(Prime, LargeGeneration)
{
    for (int bits : {1024, 2048}) {
        PrimeCtx ctx(bits);
        Witnesses rnd;
        // 64 words are exactly the 2048 bits of the longer prime.
        BigNum r(64);
        ASSERT_EQ(qelsPrimeGen_BN(r.ptr(), bits, 8, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
        int nBits = 0;
        // Only the bit length is asked for; the sign and data outputs are passed as null.
        ASSERT_EQ(qelsRef_BN(nullptr, &nBits, nullptr, r.ptr()), qelStsNoErr);
        EXPECT_EQ(nBits, bits);
        EXPECT_EQ(r.st()->number[0] & 1, 1u);
        // A different seed, so that the prime is tested again with other witnesses than those that
        // accepted it during generation.
        Witnesses other("5");
        EXPECT_EQ(verdictBN(r.hex(), 20, ctx.ptr(), other.ctx()), qelIsPrime);
    }
}
#endif

TEST(Prime, NumberSetAndGet)
{
    // 72 bits take three words, but the limit is kept in bits: 73 bits would still fit the same
    // three words and are refused below.
    PrimeCtx ctx(72);
    const uint32_t two[2] = {0x89ABCDEFu, 0};
    ASSERT_EQ(qelsPrimeSet(two, 40, ctx.ptr()), qelStsNoErr);
    EXPECT_EQ(ctx.number(), "89abcdef"); /* the low word whole, only significant words back */
    const uint32_t wide[3] = {1, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // 70 bits reach 6 bits into the third word, so 0xFFFFFFFF there is cut to 0x3F.
    ASSERT_EQ(qelsPrimeSet(wide, 70, ctx.ptr()), qelStsNoErr);
    EXPECT_EQ(ctx.number(), "0000003fffffffff00000001"); /* bits above nBits cleared */

    // Eighteen f's are exactly 72 bits, the most this context takes. Reading them back needs three
    // words, so the two-word number is refused and the three-word one is filled.
    BigNum big(4, "-ffffffffffffffffff"), small(2), out(3);
    ASSERT_EQ(qelsPrimeSet_BN(big.ptr(), ctx.ptr()), qelStsNoErr); /* the magnitude */
    EXPECT_EQ(qelsPrimeGet_BN(small.ptr(), ctx.ptr()), qelStsOutOfRangeErr);
    ASSERT_EQ(qelsPrimeGet_BN(out.ptr(), ctx.ptr()), qelStsNoErr);
    EXPECT_EQ(out.hex(), "000000ffffffffffffffffff");

    // The leading 1 makes it 73 bits, one more than the context allows. The set functions and the
    // test of a big number refuse it alike.
    BigNum tooLong(4, "1ffffffffffffffffff");
    EXPECT_EQ(qelsPrimeSet_BN(tooLong.ptr(), ctx.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsPrimeSet(wide, 73, ctx.ptr()), qelStsOutOfRangeErr);
    Witnesses rnd;
    QelCheckVerdict v = (QelCheckVerdict)0;
    EXPECT_EQ(qelsPrimeTest_BN(tooLong.ptr(), 1, &v, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsOutOfRangeErr);
}

TEST(Prime, ArgumentChecks)
{
    PrimeCtx ctx(64);
    Witnesses rnd;
    BigNum bn(4, "5");
    // Zeroed memory carries no context mark, so it stands in for a wrong context and a wrong big
    // number alike.
    std::vector<uint8_t> junk(256, 0);
    _cpPrime* bad = (_cpPrime*)junk.data();
    _cpBigNum* badBN = (_cpBigNum*)junk.data();
    uint32_t w[4] = {5, 0, 0, 0};
    int len = 0, size = 0;
    QelCheckVerdict v = (QelCheckVerdict)0;
    _cpPrime* c = ctx.ptr();
    void* r = rnd.ctx();

    // From here on each call has a single bad argument, so the status shows which check refused
    // it. A new check should be added in the same way, or its status could come from another one.
    EXPECT_EQ(qelsPrimeGetSize(64, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGetSize(0, &size), qelStsLengthErr);
    EXPECT_EQ(qelsPrimeGetSize(INT_MAX, &size), qelStsLengthErr); /* the byte count would not fit */
    ASSERT_EQ(qelsPrimeGetSize(64, &size), qelStsNoErr);
    if (sizeof(void*) == 4) {
        // 64 bits are 2 words, which makes 95 + 88 = 183 bytes. The formula holds for 4-byte
        // pointers, hence the condition.
        EXPECT_EQ(size, 95 + 44 * 2);
    }
    EXPECT_EQ(qelsPrimeInit(64, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeInit(0, c), qelStsLengthErr);

    EXPECT_EQ(qelsPrimeSet(w, 3, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeSet(nullptr, 3, c), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeSet(w, 0, c), qelStsLengthErr);
    EXPECT_EQ(qelsPrimeSet(w, 3, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeSet_BN(nullptr, c), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeSet_BN(bn.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeSet_BN(badBN, c), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeSet_BN(bn.ptr(), bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGet(w, &len, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGet(nullptr, &len, c), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGet(w, nullptr, c), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGet(w, &len, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGet_BN(nullptr, c), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGet_BN(badBN, c), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGet_BN(bn.ptr(), bad), qelStsContextMatchErr);

    EXPECT_EQ(qelsPrimeTest(1, nullptr, c, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest(1, &v, nullptr, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest(1, &v, c, nullptr, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest(0, &v, c, qelsPRNGen, r), qelStsBadArgErr);
    EXPECT_EQ(qelsPrimeTest(1, &v, bad, qelsPRNGen, r), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeTest_BN(nullptr, 1, &v, c, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest_BN(bn.ptr(), 1, nullptr, c, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest_BN(bn.ptr(), 1, &v, nullptr, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest_BN(bn.ptr(), 1, &v, c, nullptr, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeTest_BN(bn.ptr(), -1, &v, c, qelsPRNGen, r), qelStsBadArgErr);
    EXPECT_EQ(qelsPrimeTest_BN(bn.ptr(), 1, &v, bad, qelsPRNGen, r), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeTest_BN(badBN, 1, &v, c, qelsPRNGen, r), qelStsContextMatchErr);
    // Still the starting value, as none of the refused tests above wrote a verdict.
    EXPECT_EQ(v, (QelCheckVerdict)0);

    EXPECT_EQ(qelsPrimeGen(8, 1, nullptr, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGen(8, 1, c, nullptr, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGen(8, 1, bad, qelsPRNGen, r), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGen(0, 1, c, qelsPRNGen, r), qelStsLengthErr);
    // One bit above the 64 the context was set up for.
    EXPECT_EQ(qelsPrimeGen(65, 1, c, qelsPRNGen, r), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsPrimeGen(8, 0, c, qelsPRNGen, r), qelStsBadArgErr);
    // A single word of room: 33 bits fit the context but need two words, so the refusal below
    // comes from the size of the result and not from the context.
    BigNum one(1);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 8, 1, nullptr, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 8, 1, bad, qelsPRNGen, r), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGen_BN(nullptr, 8, 1, c, qelsPRNGen, r), qelStsNullPtrErr);
    EXPECT_EQ(qelsPrimeGen_BN(badBN, 8, 1, c, qelsPRNGen, r), qelStsContextMatchErr);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 0, 1, c, qelsPRNGen, r), qelStsLengthErr);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 65, 1, c, qelsPRNGen, r), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsPrimeGen_BN(one.ptr(), 33, 1, c, qelsPRNGen, r), qelStsOutOfRangeErr);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 8, 0, c, qelsPRNGen, r), qelStsBadArgErr);
    EXPECT_EQ(qelsPrimeGen_BN(bn.ptr(), 8, 1, c, nullptr, r), qelStsNullPtrErr);
    EXPECT_EQ(bn.hex(), "00000005"); /* nothing written on a refusal */
}

/* Contexts for numbers longer than the largest big number: sized by the same rule, and
 * working through the functions without _BN. */
TEST(Prime, BeyondTheLargestBigNumber)
{
    int size = 0;
    if (sizeof(void*) == 4) {
        // The size grows by 44 bytes with each started word: 16384 bits are 512 words, and one bit
        // more makes 513. The last row is 48806444 words, 44 * 48806444 + 95 = 2147483631, only 16
        // below INT_MAX. One more bit starts a word whose 44 bytes no longer fit an int, so the
        // size is refused.
        const struct {
            int maxBits, size;
        } sizes[] = {{16384, 95 + 44 * 512}, {16385, 95 + 44 * 513}, {1561806208, 2147483631}};
        for (const auto& c : sizes) {
            ASSERT_EQ(qelsPrimeGetSize(c.maxBits, &size), qelStsNoErr) << c.maxBits;
            EXPECT_EQ(size, c.size) << c.maxBits;
        }
        EXPECT_EQ(qelsPrimeGetSize(1561806209, &size), qelStsLengthErr);
    }

    // 16416 bits are 513 full words.
    PrimeCtx ctx(16416);
    Witnesses rnd;
    QelCheckVerdict v = (QelCheckVerdict)0;
    Words n(513, 0);
    // A small value under 512 zero words: the test has to go by the significant words and find
    // 17863 in the table, although the length given is the full 16416 bits.
    n[0] = 17863;
    ASSERT_EQ(qelsPrimeSet(n.data(), 16416, ctx.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsPrimeTest(3, &v, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
    EXPECT_EQ(v, qelIsPrime);
    // The factor 2 is in the table, so trial division can settle this full-length number without
    // any exponentiation.
    n[0] = 17863 * 2; /* 2^16415 + 2 * 17863: even */
    n[512] = 0x80000000u;
    ASSERT_EQ(qelsPrimeSet(n.data(), 16416, ctx.ptr()), qelStsNoErr);
    ASSERT_EQ(qelsPrimeTest(3, &v, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
    EXPECT_EQ(v, qelIsComposite);
    // The test leaves the number in the context as it was.
    EXPECT_EQ(ctx.number(), H(n));
    /* small numbers too, with the engine set to them */
    ASSERT_EQ(qelsPrimeGen(96, 5, ctx.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
    // 96 bits are 3 words, 24 digits.
    EXPECT_EQ(ctx.number().size(), 24u);
    EXPECT_TRUE(ctx.tailIntact());
}

TEST(Prime, PackedImageTestsTheSameNumber)
{
    Witnesses rnd;
    PrimeCtx src(200);
    // The image is taken once before and once after a test, since a test also works on the
    // context's engine; the copy has to behave the same in both states.
    for (bool tested : {false, true}) {
        SCOPED_TRACE(tested ? "after a test" : "fresh");
        const Words n = W(mersenne(127));
        ASSERT_EQ(qelsPrimeSet(n.data(), 127, src.ptr()), qelStsNoErr);
        QelCheckVerdict v = (QelCheckVerdict)0;
        if (tested) {
            ASSERT_EQ(qelsPrimeTest(5, &v, src.ptr(), qelsPRNGen, rnd.ctx()), qelStsNoErr);
        }

        std::vector<uint8_t> image((size_t)src.size() + 8, 0xCC);
        const int bytes = cpPackPrimeCtx(PRIME_STATE(src.ptr()), image.data());
        EXPECT_LE(bytes, src.size() - 3);
        // A whole number of words that covers at least size() bytes. The fill pattern makes sure
        // that the copy gets its contents from the image and does not find them in cleared memory.
        std::vector<uint32_t> dst(src.size() / 4 + 1, 0xDDDDDDDDu);
        _cpPrime* copy = (_cpPrime*)dst.data();
        ASSERT_EQ(cpUnpackPrimeCtx(image.data(), copy), qelStsNoErr);
        Words got(8);
        int len = 0;
        ASSERT_EQ(qelsPrimeGet(got.data(), &len, copy), qelStsNoErr);
        got.resize(len);
        EXPECT_EQ(H(got), H(n));
        // Cleared because the source's own test may have left qelIsPrime here, which would hide a
        // test of the copy that wrote nothing.
        v = (QelCheckVerdict)0;
        ASSERT_EQ(qelsPrimeTest(5, &v, copy, qelsPRNGen, rnd.ctx()), qelStsNoErr);
        EXPECT_EQ(v, qelIsPrime);

        // One flipped bit in the first byte is enough for the unpacking to refuse the image. This
        // comes last in the round because the image is spoiled by it; the next round packs a new
        // one.
        image[0] ^= 1; /* not a prime context's image */
        EXPECT_EQ(cpUnpackPrimeCtx(image.data(), copy), qelStsContextMatchErr);
    }
}

}  // namespace
