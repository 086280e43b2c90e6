/* Octet strings and the small word helpers. */
#include "support/big_numbers.h"

using namespace bntest;
using Bytes = std::vector<uint8_t>;

// The bytes are read most significant first and leading zeros do not count towards the size. Seven
// bytes with two leading zeros hold 5 significant ones: they fill two words, 0x02030405 and
// 0x00000001, but not a state of one word, which keeps its old value.
TEST(OctString, SetFromBytes)
{
    const Bytes s = {0, 0, 1, 2, 3, 4, 5};
    BigNum x(2, "-9");
    EXPECT_EQ(qelsSetOctString_BN(s.data(), 7, x.ptr()), qelStsNoErr);
    EXPECT_EQ(x.hex(), "0000000102030405");
    BigNum small(1, "9");
    EXPECT_EQ(qelsSetOctString_BN(s.data(), 7, small.ptr()), qelStsSizeErr) << "5 significant bytes";
    EXPECT_EQ(small.hex(), "00000009");
    // An empty string is accepted and sets the value to zero, whereas a negative length is
    // refused.
    EXPECT_EQ(qelsSetOctString_BN(s.data(), 0, x.ptr()), qelStsNoErr);
    EXPECT_EQ(x.hex(), "00000000");
    x.set("-5");
    // The old sign must go as well: -5 becomes a plain zero, not a negative one.
    EXPECT_EQ(qelsSetOctString_BN(s.data(), 2, x.ptr()), qelStsNoErr) << "only zero bytes";
    EXPECT_EQ(x.hex(), "00000000");
    EXPECT_EQ(qelsSetOctString_BN(s.data(), -1, x.ptr()), qelStsLengthErr);
    EXPECT_EQ(qelsSetOctString_BN(nullptr, 1, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsSetOctString_BN(s.data(), 1, nullptr), qelStsNullPtrErr);
}

// The value is written right-aligned, most significant byte first, and padded with zeros in front.
// A buffer shorter than the significant bytes is refused before it is touched.
TEST(OctString, GetAsBytes)
{
    BigNum x(2, "01020304");
    Bytes out(6, 0xEE);
    EXPECT_EQ(qelsGetOctString_BN(out.data(), 6, x.ptr()), qelStsNoErr);
    EXPECT_EQ(out, (Bytes{0, 0, 1, 2, 3, 4}));
    Bytes shortOut(3, 0xEE);
    EXPECT_EQ(qelsGetOctString_BN(shortOut.data(), 3, x.ptr()), qelStsLengthErr);
    EXPECT_EQ(shortOut, Bytes(3, 0xEE)) << "nothing written";
    EXPECT_EQ(qelsGetOctString_BN(out.data(), 0, x.ptr()), qelStsLengthErr);
    EXPECT_EQ(qelsGetOctString_BN(out.data(), -1, x.ptr()), qelStsLengthErr);
    BigNum zero(1);
    Bytes four(4, 0xEE);
    EXPECT_EQ(qelsGetOctString_BN(four.data(), 4, zero.ptr()), qelStsNoErr);
    EXPECT_EQ(four, Bytes(4, 0));
    // Zero still needs a buffer of at least one byte.
    EXPECT_EQ(qelsGetOctString_BN(four.data(), 0, zero.ptr()), qelStsLengthErr);
    BigNum neg(1, "-1");
    // Both the sign and the length are bad here; the range error shows that the sign is tested
    // before the length.
    EXPECT_EQ(qelsGetOctString_BN(four.data(), -1, neg.ptr()), qelStsRangeErr);
    EXPECT_EQ(qelsGetOctString_BN(nullptr, 4, x.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGetOctString_BN(four.data(), 4, nullptr), qelStsNullPtrErr);

    /* round trip of a value with a partial top word */
    BigNum y(3, "abcdef0123456789");
    Bytes bytes(9, 0xEE);
    EXPECT_EQ(qelsGetOctString_BN(bytes.data(), 9, y.ptr()), qelStsNoErr);
    EXPECT_EQ(bytes, (Bytes{0, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89}));
    BigNum z(3);
    EXPECT_EQ(qelsSetOctString_BN(bytes.data(), 9, z.ptr()), qelStsNoErr);
    EXPECT_EQ(z.hex(), y.hex());
}

// These converters return a count: bytes written in one direction, words written in the other. A
// return of 0 from the first kind reports that the value did not fit, as with 0xABCD in one byte.
TEST(OctString, WordConverters)
{
    const uint32_t a[2] = {0x0000ABCDu, 0};
    uint8_t two[2];
    EXPECT_EQ(cpToOctStr_BNU(two, 2, a, 2), 2) << "the zero top word is dropped first";
    EXPECT_EQ(two[0], 0xAB);
    EXPECT_EQ(two[1], 0xCD);
    EXPECT_EQ(cpToOctStr_BNU32(two, 1, a, 2), 0);

    const uint8_t s[5] = {1, 2, 3, 4, 5};
    uint32_t w[3] = {7, 7, 7};
    // Five bytes make two words, and the third word keeps its 7 because the converter does not
    // clear beyond its result.
    EXPECT_EQ(cpFromOctStr_BNU(w, s, 5), 2);
    EXPECT_EQ(w[0], 0x02030405u);
    EXPECT_EQ(w[1], 1u);
    EXPECT_EQ(w[2], 7u);
    uint32_t e[1] = {7};
    EXPECT_EQ(cpFromOctStr_BNU(e, s, 0), 0);
    EXPECT_EQ(e[0], 7u);
    // The two variants differ on empty input: this one stores a single zero word and returns 1,
    // while the one above stores nothing and returns 0.
    EXPECT_EQ(cpFromOctStr_BNU32(e, s, 0), 1);
    EXPECT_EQ(e[0], 0u);
}

TEST(WordHelpers, ShiftsAndBitCounts)
{
    // The value 2^63 + 1 has a bit at each end, so a bit lost or moved wrongly shows up. Shifts of
    // 0 and 32 have no part within a word, a case where joining neighbours with a 32-bit shift
    // would be undefined in C++.
    const uint32_t a[2] = {0x00000001u, 0x80000000u};
    struct { int bits; uint32_t lo, hi; } cases[] = {
        {0, 1, 0x80000000u}, {1, 0, 0x40000000u}, {32, 0x80000000u, 0}, {33, 0x40000000u, 0},
        {63, 1, 0}, {4, 0, 0x08000000u},
    };
    for (auto& c : cases) {
        uint32_t r[2] = {9, 9};
        // The return value is the word count passed in, not the significant size: it is 2 even
        // when the top word becomes zero.
        EXPECT_EQ(cpLSR_BNU(r, a, 2, c.bits), 2);
        EXPECT_EQ(r[0], c.lo) << c.bits;
        EXPECT_EQ(r[1], c.hi) << c.bits;
    }
    uint32_t all[2] = {9, 9};
    EXPECT_EQ(cpLSR_BNU(all, a, 2, 64), 2) << "a shift of every bit clears r";
    EXPECT_EQ(all[0] | all[1], 0u);
    uint32_t inPlace[3] = {0x89ABCDEFu, 0x01234567u, 0xFFFFFFFFu};
    // A shift of 36 is one whole word plus 4 bits. In place, each word must be read before it is
    // overwritten.
    cpLSR_BNU(inPlace, inPlace, 3, 36);
    EXPECT_EQ(H(inPlace, 3), H(W("000000000fffffffF0123456").data(), 3));

    // Zero has no set bit and counts as 32 from both ends. For 12, binary 1100, there are 28 zeros
    // above and 2 below.
    struct { uint32_t x; int nlz, ntz; } bits[] = {
        {0, 32, 32}, {1, 31, 0}, {0x80000000u, 0, 31}, {12, 28, 2}, {0x00010000u, 15, 16},
        {0xFFFFFFFFu, 0, 0},
    };
    for (auto& b : bits) {
        EXPECT_EQ(cpNLZ_BNU(b.x), b.nlz) << b.x;
        EXPECT_EQ(cpNLZ_BNU32(b.x), b.nlz) << b.x;
        EXPECT_EQ(cpNTZ_BNU(b.x), b.ntz) << b.x;
    }
}

TEST(WordHelpers, PlainWordArithmetic)
{
    /* r = {5, 0} minus {3}*2 over one word: 0xFFFFFFFF, and 1 still to take from r[1] */
    uint32_t r[2] = {5, 0}, a1[1] = {3};
    EXPECT_EQ(cpSubMulDgt_BNU32(r, a1, 1, 2), 1u);
    EXPECT_EQ(r[0], 0xFFFFFFFFu);
    /* the largest borrow: 0 - (2^64-1)*(2^32-1) */
    uint32_t z[2] = {0, 0}, f[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    // The product is 2^96 - 2^64 - 2^32 + 1. Its negative leaves 2^32 - 1 in the two words, with
    // 2^32 - 1 still to be taken from the next one.
    EXPECT_EQ(cpSubMulDgt_BNU32(z, f, 2, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(z[0], 0xFFFFFFFFu);
    EXPECT_EQ(z[1], 0u);
    // The same product stored directly: the low words are 1 and 0xFFFFFFFF, and the carry is 2^32
    // - 2.
    EXPECT_EQ(cpMulDgt_BNU32(z, f, 2, 0xFFFFFFFFu), 0xFFFFFFFEu);
    EXPECT_EQ(z[0], 1u);
    EXPECT_EQ(z[1], 0xFFFFFFFFu);

    uint32_t x[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 7}, y[3] = {1, 0, 0};
    // The calls from here on build on x as the previous one left it. The carry runs through two
    // full words into the third, and the subtraction then undoes it.
    EXPECT_EQ(cpAdd_BNU32(x, x, y, 3), 0u);
    EXPECT_EQ(H(x, 3), "000000080000000000000000");
    EXPECT_EQ(cpSub_BNU32(x, x, y, 3), 0u);
    EXPECT_EQ(H(x, 3), "00000007ffffffffffffffff");
    EXPECT_EQ(cpSub_BNU32(y, y, x, 3), 1u);
    EXPECT_EQ(cpInc_BNU32(x, x, 3, 1), 0u);
    EXPECT_EQ(H(x, 3), "000000080000000000000000");
    // With no words to absorb it, the addend itself comes back as the carry.
    EXPECT_EQ(cpInc_BNU32(x, x, 0, 5), 5u) << "nothing to add to";
    EXPECT_EQ(cpAdd_BNU32(x, x, y, 0), 0u);
    EXPECT_EQ(cpMulDgt_BNU32(x, x, 0, 3), 0u);
}
