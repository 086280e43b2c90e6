/* Arithmetic at its edges: results over an operand, the window choice and scratch sizes,
 * exponents of zero, one, negative and longer than the element, comparisons and tests. */
#include <climits>
#include <functional>
#include "field_fixture.h"
#include "field/curve_primes.h"

using namespace fieldtest;

namespace {

Words p256() { return Words(secp256r1_p, secp256r1_p + 8); }

/* Each operation into a separate element and over each of its operands gives the same value. */
TEST(FieldArithmetic, ResultOverAnOperand)
{
    Field f(Words(secp224r1_p, secp224r1_p + 7)); /* p - 1 = 2^96 * odd: roots through the loop */
    const std::string av = "123456789abcdef0123456789abcdef", bv = "fedcba9876543210fedcba98765";
    auto e = bigNum("1fffffffffffffffffff5");
    int size = 0;
    // The declared count of 81 must not be below the bit length of e, because the table built in
    // scratch is sized from this count alone.
    ASSERT_EQ(qelsGFpScratchBufferSize(1, 81, f.ctx(), &size), qelStsNoErr);
    std::vector<uint8_t> scratch((size_t)size);
    using Op = std::function<QelStatusCode(_cpGFpElement*, _cpGFpElement*, _cpGFpElement*)>;
    struct Row {
        const char* name;
        Op op; /* (A, B, R) */
        // Says whether B is a real operand. The unary rows ignore it, so a run with R over B would
        // test nothing there.
        bool binary;
    } rows[] = {
        {"add", [&](auto a, auto b, auto r) { return qelsGFpAdd(a, b, r, f.ctx()); }, true},
        {"sub", [&](auto a, auto b, auto r) { return qelsGFpSub(a, b, r, f.ctx()); }, true},
        {"mul", [&](auto a, auto b, auto r) { return qelsGFpMul(a, b, r, f.ctx()); }, true},
        {"sqr", [&](auto a, auto, auto r) { return qelsGFpSqr(a, r, f.ctx()); }, false},
        {"neg", [&](auto a, auto, auto r) { return qelsGFpNeg(a, r, f.ctx()); }, false},
        {"inv", [&](auto a, auto, auto r) { return qelsGFpInv(a, r, f.ctx()); }, false},
        {"sqrt", [&](auto a, auto, auto r) {
             // An arbitrary A may have no root, so A is first replaced by its own square. The
             // seven words are copied as stored, without a conversion, and before the root is
             // taken, so this also works when R is A.
             Elem sq(f);
             qelsGFpSqr(a, sq, f.ctx());
             memcpy(a->pData, sq.words(), 4 * 7);
             return qelsGFpSqrt(a, r, f.ctx());
         }, false},
        {"exp", [&](auto a, auto, auto r) { return qelsGFpExp(a, e->ptr(), r, f.ctx(), nullptr); }, false},
        {"exp with scratch", [&](auto a, auto, auto r) { return qelsGFpExp(a, e->ptr(), r, f.ctx(), scratch.data()); }, false},
    };
    for (const Row& row : rows) {
        // The reference run keeps R apart from both operands; the overlapping runs must match its
        // result.
        Elem a(f, av), b(f, bv), r(f);
        ASSERT_EQ(row.op(a, b, r), qelStsNoErr) << row.name;
        const std::string want = r.hex();
        // Fresh operands, because the reference run may have changed its own: the sqrt row writes
        // into A.
        Elem a1(f, av), b1(f, bv);
        ASSERT_EQ(row.op(a1, b1, a1), qelStsNoErr) << row.name;
        EXPECT_EQ(a1.hex(), want) << row.name << " over A";
        if (row.binary) {
            Elem a2(f, av), b2(f, bv);
            ASSERT_EQ(row.op(a2, b2, b2), qelStsNoErr) << row.name;
            EXPECT_EQ(b2.hex(), want) << row.name << " over B";
        }
        EXPECT_EQ(f.poolUsed(), 0);
    }
}

TEST(FieldArithmetic, SpecialValues)
{
    // The moduli differ in how often 2 divides p - 1, on which the way to a square root depends:
    // once for 7 (6 = 2 * 3) and p256, twice for 5 and 13, four times for 17 (16 = 2^4) and 96
    // times for the 224-bit prime.
    for (const Words& p : {Words{5}, Words{7}, Words{13}, Words{17}, p256(), Words(secp224r1_p, secp224r1_p + 7)}) {
        Field f(p);
        const int n = f.n();
        Elem a(f, "4"), r(f), z(f), one(f, "1");
        SCOPED_TRACE(H(p));
        // 4 has the roots 2 and p - 2: for p = 5 these are 2 and 3, for p = 17 they are 2 and 15.
        // 2 is the smaller one for every modulus here, so one expected value fits all.
        EXPECT_EQ(qelsGFpSqrt(a, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N("2", n)) << "the smaller root of 4";
        EXPECT_EQ(qelsGFpSqrt(z, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N("0", n));
        EXPECT_EQ(qelsGFpSub(a, a, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N("0", n));
        // p - 0 would be p, which is not a reduced value, so zero has to come out as 0.
        EXPECT_EQ(qelsGFpNeg(z, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N("0", n));
        EXPECT_EQ(qelsGFpInv(one, r, f.ctx()), qelStsNoErr);
        EXPECT_EQ(r.hex(), N("1", n));
        /* the stored non-residue is refused, R holds the normalised candidate */
        Elem q(f);
        memcpy(q.words(), f.engine()->pQnr, 4 * (size_t)n);
        EXPECT_EQ(qelsGFpSqrt(q, r, f.ctx()), qelStsQuadraticNonResidueErr);
        EXPECT_EQ(f.poolUsed(), 0);
    }
}

TEST(FieldArithmetic, WindowSizes)
{
    // Pairs of bit count and best window. The best window does not grow steadily: it falls from 3
    // to 2 between 27 and 28 bits and from 4 to 3 between 100 and 101. Counts of zero or less give
    // 1.
    const int cases[][2] = {{0, 1}, {5, 1}, {6, 2}, {26, 2}, {27, 3}, {28, 2}, {29, 3}, {99, 3}, {100, 4},
                            {101, 3}, {256, 4}, {384, 5}, {512, 5}, {985, 5}, {986, 6}, {1024, 6}, {100000, 6},
                            {INT_MAX, 6}, {-1, 1}, {INT_MIN, 1}};
    for (auto& c : cases)
        EXPECT_EQ(cpGFpGetOptimalWinSize(c[0]), c[1]) << c[0];
    /* every int, the extremes included, without an overflow */
    EXPECT_EQ(cpGFpExpWinSize(INT_MAX), 6);
    EXPECT_EQ(cpGFpExpWinSize(0), 1);
    EXPECT_EQ(cpGFpExpWinSize(INT_MIN), 1);
    /* the exponentiation's window: the smallest best window of the counts from bits up (from
     * 986 on all are 6), so that a buffer sized for any count at least bits holds its table */
    int differ = 0, least = 6;
    // Counting down lets least carry the smallest window of all counts from bits to 3000. At 100
    // bits the best window is 4, but 101 has already lowered least to 3, so 3 is expected.
    for (int bits = 3000; bits >= 1; bits--) {
        least = std::min(least, cpGFpGetOptimalWinSize(bits));
        ASSERT_EQ(cpGFpExpWinSize(bits), least) << bits;
        differ += least != cpGFpGetOptimalWinSize(bits);
    }
    // Counts such as 27 and 100, whose own best window is larger than that of some longer count. A
    // total of zero would mean that the two functions never differ in this range.
    EXPECT_EQ(differ, 20);
}

TEST(FieldArithmetic, ScratchSizes)
{
    Field f(p256());
    // Rows of exponents, bits and bytes. The expected size is 2^w elements of 32 bytes plus 63.
    // For one exponent w is the best window of the bit count: 256 bits give 4, so 16 * 32 + 63 =
    // 575. For several, w is their number, whatever their length: 3 give 8 * 32 + 63 = 319 for 256
    // bits and for 20000 alike.
    const int cases[][3] = {{3, 256, 319}, {1, 256, 575}, {1, 384, 1087}, {1, 1024, 2111}, {2, 1, 191},
                            {6, 99, 2111}, {1, 27, 319}, {1, 28, 191}, {1, 5, 127}, {1, 32 * BN_MAXLEN, 2111},
                            {3, 20000, 319}, {1, INT_MAX, 2111}, {6, INT_MAX, 2111}};
    for (auto& c : cases) {
        int size = 0;
        EXPECT_EQ(qelsGFpScratchBufferSize(c[0], c[1], f.ctx(), &size), qelStsNoErr);
        EXPECT_EQ(size, c[2]) << c[0] << " exponents of " << c[1] << " bits";
    }
}

/* A buffer sized for a declared bit count holds the table of any shorter exponent, also one
 * whose best window is larger than that of the declared count (100 bits take 4 where 101 take
 * 3, 27 take 3 where 28 take 2). */
TEST(FieldArithmetic, ScratchForShorterExponents)
{
    Field f(p256());
    const int cases[][2] = {{101, 100}, {101, 101}, {101, 27}, {28, 27}, {28, 28}};
    for (auto& c : cases) {
        const int bits = c[1];
        int size = 0;
        ASSERT_EQ(qelsGFpScratchBufferSize(1, c[0], f.ctx(), &size), qelStsNoErr);
        qeltest::Placed scratch(size, 9);
        Words e((bits + 31) / 32, 0xFFFFFFFF);
        // Trims the all-ones number to exactly the wanted length: 100 bits take 4 words, and 100 %
        // 32 = 4 leaves the low 4 bits of the last one. A multiple of 32 is left alone, since a
        // shift by 32 would be undefined.
        if (bits % 32)
            e.back() >>= 32 - bits % 32;
        auto eb = bigNum(H(e));
        Elem a(f, "3"), r(f), s(f);
        ASSERT_EQ(qelsGFpExp(a, eb->ptr(), r, f.ctx(), scratch.bytes()), qelStsNoErr);
        ASSERT_EQ(qelsGFpExp(a, eb->ptr(), s, f.ctx(), nullptr), qelStsNoErr);
        EXPECT_EQ(r.hex(), s.hex()) << bits;
        // With 101 bits declared there is room for 8 elements, while the best window for 100 bits
        // would fill 16 and run past the end.
        EXPECT_TRUE(scratch.guardIntact()) << bits;
    }
}

TEST(FieldArithmetic, Exponents)
{
    Field f(Words{0xFFFFFFFB}); /* 2^32 - 5 */
    Elem a(f, "12345"), r(f);
    auto zero = bigNum("0"), one = bigNum("1"), minus = bigNum("-3");
    EXPECT_EQ(qelsGFpExp(a, zero->ptr(), r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    EXPECT_EQ(qelsGFpExp(a, one->ptr(), r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00012345");
    /* the sign is not looked at */
    EXPECT_EQ(qelsGFpExp(a, minus->ptr(), r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "32ff2183"); /* 0x12345^3 mod 2^32 - 5 */
    /* an exponent of 64 words (p^63 * ... ): a^(p-1) = 1 for every power of it */
    Words longE(64, 0);
    longE[63] = 0xFFFFFFFA; /* (2^32 - 6) * 2^(32*63) = (p - 1) * 2^2016 */
    auto big = bigNum(H(longE));
    int size = 0;
    ASSERT_EQ(qelsGFpScratchBufferSize(1, 2048, f.ctx(), &size), qelStsNoErr);
    std::vector<uint8_t> scratch((size_t)size);
    EXPECT_EQ(qelsGFpExp(a, big->ptr(), r, f.ctx(), scratch.data()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    EXPECT_EQ(qelsGFpExp(a, big->ptr(), r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    /* multi-exponentiation: all zero gives one; one item is Exp */
    const _cpGFpElement* as[3] = {a, a, a};
    const _cpBigNum* zs[3] = {zero->ptr(), zero->ptr(), zero->ptr()};
    ASSERT_EQ(qelsGFpScratchBufferSize(3, 1, f.ctx(), &size), qelStsNoErr);
    scratch.assign((size_t)size, 0);
    EXPECT_EQ(qelsGFpMultiExp(as, zs, 3, r, f.ctx(), scratch.data()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    EXPECT_EQ(qelsGFpMultiExp(as, zs, 3, r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "00000001");
    const _cpBigNum* es[2] = {minus->ptr(), big->ptr()};
    // With one item only the first pair counts, so big plays no part and the result is that of Exp
    // with minus.
    EXPECT_EQ(qelsGFpMultiExp(as, es, 1, r, f.ctx(), nullptr), qelStsNoErr);
    EXPECT_EQ(r.hex(), "32ff2183");
    /* 0x12345^3 * 0x12345^((p-1)*2^2016) */
    scratch.assign(4 * 4 + 63, 0);
    // Two items need 2^2 = 4 table entries of one 4-byte word each, plus 63 bytes. The second
    // factor is 1, as shown above for big alone, which leaves the cube.
    EXPECT_EQ(qelsGFpMultiExp(as, es, 2, r, f.ctx(), scratch.data()), qelStsNoErr);
    EXPECT_EQ(r.hex(), "32ff2183");
    EXPECT_EQ(f.poolUsed(), 0);
}

TEST(FieldArithmetic, ComparisonsAndTests)
{
    Field f(p256());
    Elem one(f, "1"), two(f, "2"), zero(f), one2(f, "1");
    int res = -1;
    EXPECT_EQ(qelsGFpCmpElement(one, one2, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
    /* the stored words decide, not the values */
    EXPECT_EQ(qelsGFpCmpElement(one, two, &res, f.ctx()), qelStsNoErr);
    // The expected order is taken from the stored words, since 1 < 2 does not say how their stored
    // forms compare. Swapping the operands below must turn the answer round.
    const int order = cpOrderSameLen_BNU(one.words(), two.words(), 8);
    EXPECT_EQ(res, order > 0 ? qelGFpCompare_Greater : qelGFpCompare_Less);
    EXPECT_EQ(qelsGFpCmpElement(two, one, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, order > 0 ? qelGFpCompare_Less : qelGFpCompare_Greater);
    EXPECT_EQ(qelsGFpIsUnityElement(one, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
    EXPECT_EQ(qelsGFpIsUnityElement(zero, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
    EXPECT_EQ(qelsGFpIsUnityElement(two, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
    EXPECT_EQ(qelsGFpIsZeroElement(zero, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_Equal);
    EXPECT_EQ(qelsGFpIsZeroElement(one, &res, f.ctx()), qelStsNoErr);
    EXPECT_EQ(res, qelGFpCompare_NotEqual);
    EXPECT_EQ(qelsGFpCpyElement(two, one2, f.ctx()), qelStsNoErr);
    EXPECT_EQ(one2.hex(), two.hex());
    // Source and destination may be the same element, which must then keep its value.
    EXPECT_EQ(qelsGFpCpyElement(two, two, f.ctx()), qelStsNoErr);
    EXPECT_EQ(two.hex(), N("2", 8));
}

}  // namespace
