/* The pseudo-random generator: known answers (the FIPS 186-2 example and model vectors over
 * seed sizes, augments, starting states and moduli), argument checks, the seed's handling and
 * the draws through a callback. */
#include <gtest/gtest.h>
#include <vector>
#include "support/big_numbers.h"
#include "modular/prng.h"
#include "support/vectors.h"

namespace {

using bntest::BigNum;
using bntest::H;
using bntest::W;
using bntest::Words;

/* A generator in its own memory, `misalign` bytes past an 8-byte boundary, guarded after its
 * 179 bytes. */
class Generator {
public:
    // The buffer holds 179 bytes of state, up to 7 bytes lost to alignment, the misalignment, and
    // a tail left at 0xEE. With a misalignment of 1 the worst case starts the state at offset 8
    // and ends it at 187, which still leaves 16 of the 203 bytes as guard.
    explicit Generator(int seedBits, int misalign = 0) : mem_(179 + 16 + 8, 0xEE)
    {
        int size = 0;
        EXPECT_EQ(qelsPRNGGetSize(&size), qelStsNoErr);
        EXPECT_EQ(size, 179);
        // Rounding up to a multiple of 8 first makes the misalignment exact, whatever address the
        // vector returned.
        p_ = (_cpPRNG*)((((uintptr_t)mem_.data() + 7) & ~(uintptr_t)7) + misalign);
        EXPECT_EQ(qelsPRNGInit(seedBits, p_), qelStsNoErr);
    }
    _cpPRNG* ptr() { return p_; }
    // Scans from the first byte after the state to the end of the buffer. Bytes skipped in front
    // of the state are not checked, so only overruns show up here.
    bool tailIntact() const
    {
        const uint8_t* end = (const uint8_t*)p_ + 179;
        for (const uint8_t* q = end; q < mem_.data() + mem_.size(); q++)
            if (*q != 0xEE)
                return false;
        return true;
    }

private:
    std::vector<uint8_t> mem_;
    // Points into mem_, so a copied Generator would still address the original's buffer.
    _cpPRNG* p_;
};

// The setters share one signature, so the caller passes the one to use. A failed ASSERT leaves
// only this helper; the calling test goes on.
void setBN(_cpPRNG* g, const std::string& hex, QelStatusCode (*set)(const _cpBigNum*, _cpPRNG*))
{
    BigNum bn(20, hex);
    ASSERT_EQ(set(bn.ptr(), g), qelStsNoErr);
}

// The number read back may have fewer words than the seed, so it is padded with zero words up to
// the given count. That gives the hex a fixed width: three words make 24 digits even when the top
// word is zero.
std::string seedOf(_cpPRNG* g, int words)
{
    BigNum bn(20);
    EXPECT_EQ(qelsPRNGGetSeed(g, bn.ptr()), qelStsNoErr);
    Words w(bn.st()->number, bn.st()->number + bn.st()->size);
    w.resize(words, 0);
    return H(w);
}

TEST(PRNG, KnownAnswers)
{
    const auto records = qeltest::readVectorPath(PRNG_VECTORS);
    // Without a minimum count, a vector file that yields no records would let the loop pass
    // without testing anything.
    ASSERT_GE(records.size(), 10u);
    for (const auto& rec : records) {
        SCOPED_TRACE(rec.where());
        const int b = (int)rec.number("B"), bits = (int)rec.number("Bits");
        // Bit counts round up to whole 32-bit words, so a 72-bit seed takes 3 words.
        const int n = (bits + 31) / 32, sw = (b + 31) / 32;
        // The state sits one byte past an 8-byte boundary, so each record also exercises unaligned
        // access.
        Generator g(b, 1);
        setBN(g.ptr(), rec.text("XKEY"), qelsPRNGSetSeed);
        setBN(g.ptr(), rec.text("XAUG"), qelsPRNGSetAugment);
        setBN(g.ptr(), rec.text("T"), qelsPRNGSetH0);
        setBN(g.ptr(), rec.text("Q"), qelsPRNGSetModulus);
        bntest::Guarded out(n);
        ASSERT_EQ(qelsPRNGen(out.data(), bits, g.ptr()), qelStsNoErr);
        EXPECT_EQ(out.hex(), rec.text("Out"));
        EXPECT_TRUE(out.guardsIntact());
        // Generating output also advances the seed, so the value left behind is compared too.
        EXPECT_EQ(seedOf(g.ptr(), sw), rec.text("Next"));
        EXPECT_TRUE(g.tailIntact());
    }
}

/* The same request split in whole steps gives the same stream; the _BN form the same bits. */
TEST(PRNG, StreamsAgreeAcrossCallsAndForms)
{
    // None of the three gets a seed, so the comparisons rely on initialisation giving the same
    // starting state each time.
    Generator a(160), b(160), c(160);
    Words whole(15), parts(15);
    ASSERT_EQ(qelsPRNGen(whole.data(), 480, a.ptr()), qelStsNoErr);
    // Each call asks for 160 bits, which is 5 words, so call k fills words 5k to 5k+4 of the 15.
    for (int k = 0; k < 3; k++)
        ASSERT_EQ(qelsPRNGen(parts.data() + 5 * k, 160, b.ptr()), qelStsNoErr);
    EXPECT_EQ(whole, parts);

    BigNum r(8);
    ASSERT_EQ(qelsPRNGen_BN(r.ptr(), 160, c.ptr()), qelStsNoErr);
    // The big number drops leading zero words, so the same number of digits is cut from the
    // expected hex. With 5 words substr starts at 0; with 4 it starts at 8.
    EXPECT_EQ(r.hex(), H(whole.data(), 5).substr(H(whole.data(), 5).size() - 8 * r.st()->size));
}

TEST(PRNG, SeedTakesTheLowSeedBitsAndReadsBackTrimmed)
{
    Generator g(72);
    setBN(g.ptr(), "-ffeeddccbbaa99887766554433221100", qelsPRNGSetSeed); /* sign ignored */
    // A 72-bit seed keeps the last 18 hex digits of the 32 given; the six zeros in front come from
    // padding to three words.
    EXPECT_EQ(seedOf(g.ptr(), 3), "000000887766554433221100");
    BigNum bn(8);
    setBN(g.ptr(), "5", qelsPRNGSetSeed);
    ASSERT_EQ(qelsPRNGGetSeed(g.ptr(), bn.ptr()), qelStsNoErr);
    EXPECT_EQ(bn.st()->size, 1);
    // The 72-bit seed set next has 0x88 in its third word, so it cannot fit in two words and the
    // read must be refused.
    BigNum tooSmall(2);
    setBN(g.ptr(), "ffeeddccbbaa99887766554433221100", qelsPRNGSetSeed);
    EXPECT_EQ(qelsPRNGGetSeed(g.ptr(), tooSmall.ptr()), qelStsOutOfRangeErr);
}

TEST(PRNG, ArgumentChecks)
{
    Generator g(160);
    BigNum bn(8, "1");
    uint32_t words[8] = {0};
    std::vector<uint8_t> junk(200, 0);
    _cpPRNG* bad = (_cpPRNG*)junk.data();
    _cpBigNum* badBN = (_cpBigNum*)junk.data();

    EXPECT_EQ(qelsPRNGGetSize(nullptr), qelStsNullPtrErr);
    // Refused are sizes that are not whole bytes, or lie outside 8 to 512 bits; both ends of that
    // range are accepted below.
    for (int bits : {0, 7, 100, 513, -8})
        EXPECT_EQ(qelsPRNGInit(bits, g.ptr()), qelStsLengthErr) << bits;
    EXPECT_EQ(qelsPRNGInit(160, nullptr), qelStsNullPtrErr);
    std::vector<uint8_t> mem(179);
    EXPECT_EQ(qelsPRNGInit(8, (_cpPRNG*)mem.data()), qelStsNoErr);
    EXPECT_EQ(qelsPRNGInit(512, (_cpPRNG*)mem.data()), qelStsNoErr);

    for (auto set : {qelsPRNGSetSeed, qelsPRNGSetAugment, qelsPRNGSetH0, qelsPRNGSetModulus}) {
        EXPECT_EQ(set(bn.ptr(), nullptr), qelStsNullPtrErr);
        EXPECT_EQ(set(bn.ptr(), bad), qelStsContextMatchErr);
        EXPECT_EQ(set(nullptr, g.ptr()), qelStsNullPtrErr);
        EXPECT_EQ(set(badBN, g.ptr()), qelStsContextMatchErr);
    }
    EXPECT_EQ(qelsPRNGGetSeed(nullptr, bn.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGGetSeed(bad, bn.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsPRNGGetSeed(g.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGGetSeed(g.ptr(), badBN), qelStsContextMatchErr);

    /* Q must have exactly 160 bits */
    for (const char* q : {"7fffffffffffffffffffffffffffffffffffffff", "1ffffffffffffffffffffffffffffffffffffffff", "1"}) {
        // These have 159, 161 and 1 bits, so the length is missed narrowly on both sides and by
        // far.
        BigNum m(8, q);
        EXPECT_EQ(qelsPRNGSetModulus(m.ptr(), g.ptr()), qelStsBadArgErr) << q;
    }

    EXPECT_EQ(qelsPRNGen(nullptr, 32, g.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGen(words, 32, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGen(words, 32, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsPRNGen(words, 0, g.ptr()), qelStsLengthErr);
    EXPECT_EQ(qelsPRNGen_BN(bn.ptr(), 32, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGen_BN(bn.ptr(), 32, bad), qelStsContextMatchErr);
    EXPECT_EQ(qelsPRNGen_BN(nullptr, 32, g.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGen_BN(badBN, 32, g.ptr()), qelStsContextMatchErr);
    EXPECT_EQ(qelsPRNGen_BN(bn.ptr(), 0, g.ptr()), qelStsLengthErr);
    // The number has room for 8 words, so 257 bits would need a ninth while 256 just fit.
    EXPECT_EQ(qelsPRNGen_BN(bn.ptr(), 8 * 32 + 1, g.ptr()), qelStsLengthErr);
    EXPECT_EQ(qelsPRNGen_BN(bn.ptr(), 8 * 32, g.ptr()), qelStsNoErr);

    /* the hardware entries refuse once their arguments pass, writing nothing */
    EXPECT_EQ(qelsPRNGenRDRAND(nullptr, 32, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGenRDRAND(words, 0, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsPRNGenRDRAND(words, 32, nullptr), qelStsNotSupportedModeErr);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(qelsPRNGenRDRAND_BN(nullptr, 32, nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsPRNGenRDRAND_BN(badBN, 32, nullptr), qelStsContextMatchErr);
    EXPECT_EQ(qelsPRNGenRDRAND_BN(bn.ptr(), 8 * 32 + 1, nullptr), qelStsLengthErr);
    EXPECT_EQ(qelsPRNGenRDRAND_BN(bn.ptr(), 32, nullptr), qelStsNotSupportedModeErr);
}

/* A callback that hands out a fixed list of numbers (one word each) and then fails. */
struct Script {
    std::vector<uint32_t> values;
    size_t next = 0;
    QelStatusCode failure = qelStsErr;
};
// Only the lowest word comes from the list; higher words are filled with ones, and bits above
// nBits are not cleared, so the code under test has to mask them. The position moves only on
// success, which lets tests read it as the number of draws.
QelStatusCode scripted(uint32_t* pRand, int nBits, void* p)
{
    Script* s = (Script*)p;
    if (s->next == s->values.size())
        return s->failure;
    for (int i = 0; i < (nBits + 31) / 32; i++)
        pRand[i] = 0xFFFFFFFFu;
    pRand[0] = s->values[s->next++];
    return qelStsNoErr;
}

TEST(PRNG, RangeDrawsBetweenTheBoundsOnly)
{
    const uint32_t lo[1] = {1000}, hi[1] = {1002};
    uint32_t r[1];
    /* 1000 (= lo) and 1002 (= hi) are refused, 1001 taken; bits above hi's are cleared */
    Script s{{1000, 1002, 0xFFFFF000u | 1001}};
    // The upper bound 1002 is 0x3EA, 10 bits long. Masking 0xFFFFF3E9 to 10 bits leaves 0x3E9,
    // which is 1001.
    EXPECT_EQ(cpPRNGenRange(r, lo, 1, hi, 1, scripted, &s), 1);
    EXPECT_EQ(r[0], 1001u);
    EXPECT_EQ(s.next, 3u);

    Script none{std::vector<uint32_t>(1000, 1000)};
    // The list holds exactly 1000 refused values. A further draw would meet the callback's failure
    // and return -1, so a result of 0 shows that the search gives up after 1000 tries.
    EXPECT_EQ(cpPRNGenRange(r, lo, 1, hi, 1, scripted, &none), 0);
    EXPECT_EQ(none.next, 1000u);

    /* a failing callback; its record keeps the callback's status for the caller */
    Script failing{{}, 0, qelStsBadArgErr};
    cpRndCall source = cpRndCallOf(scripted, &failing);
    EXPECT_EQ(cpPRNGenRange(r, lo, 1, hi, 1, cpRndCallBits, &source), -1);
    EXPECT_EQ(source.status, qelStsBadArgErr);

    /* a multi-word range: lo = 2^32, hi = 2^33; the top word read as a whole */
    const uint32_t lo2[2] = {0, 1}, hi2[2] = {0, 2};
    uint32_t r2[2];
    Generator g(160);
    // Both bounds are excluded, so a top word of 1 with a non-zero low word is the only form that
    // can be accepted.
    EXPECT_EQ(cpPRNGenRange(r2, lo2, 2, hi2, 2, qelsPRNGen, g.ptr()), 1);
    EXPECT_EQ(r2[1], 1u);
    EXPECT_NE(r2[0], 0u);
}

TEST(PRNG, PatternSetsTheLowAndTopBits)
{
    Generator g(160);
    uint32_t r[3] = {0, 0, 0xFFFFFFFFu};
    // 65 bits leave a single bit in the third word. That word starts as all ones, so reading
    // exactly 1 shows that the top bit is set and the bits above it are cleared.
    EXPECT_EQ(cpPRNGenPattern(r, 65, 1, 1, qelsPRNGen, g.ptr()), 1);
    EXPECT_EQ(r[0] & 1, 1u);
    EXPECT_EQ(r[2], 1u);
    Script failing{{}, 0, qelStsErr};
    EXPECT_EQ(cpPRNGenPattern(r, 65, 1, 1, scripted, &failing), -1);
}

}  // namespace
