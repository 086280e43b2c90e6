/* Greatest common divisor and modular inverse of states. */
#include "support/big_numbers.h"

using namespace bntest;

// The result is never negative, whatever the signs of the operands, and a zero operand yields the
// magnitude of the other. Both operands must come back unchanged.
TEST(Gcd, WorkedExamples)
{
    // Expected texts have eight digits for each word in use. In the Fibonacci row nearly every
    // quotient in Euclid's method is 1, which makes the longest chain of steps for numbers of that
    // size.
    struct { const char* a; const char* b; const char* g; } cases[] = {
        {"-c", "12", "00000006"},
        {"c", "12", "00000006"},
        {"0", "-123456789", "0000000123456789"},
        {"123456789", "0", "0000000123456789"},
        {"-123456789abcdef", "123456789abcdef", "0123456789abcdef"}, /* equal magnitudes */
        /* 0x12345 * (2^64+1) and 0x6789A * (2^64+1) */
        {"000123450000000000012345", "0006789a000000000006789a", "000000050000000000000005"},
        /* top words settle no quotient: a division step with remainder zero */
        {"ffffffffffffffff", "100000001", "0000000100000001"},
        /* three words with one word: one division step, then the word routine */
        {"000123450000000000012345", "7", "00000001"},
        {"000123450000000000012345", "5", "00000005"},
        /* F(139), F(138) */
        {"a1dddcaa3918da3387abb8e5", "640a01d29eecb012448c44b8", "00000001"},
    };
    for (auto& c : cases) {
        // G starts negative, so a sign left over from before the call would show in the text.
        BigNum a(3, c.a), b(3, c.b), g(3, "-77");
        ASSERT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), g.ptr()), qelStsNoErr) << c.a << ", " << c.b;
        EXPECT_EQ(g.hex(), c.g) << c.a << ", " << c.b;
        uint32_t cmp;
        // The table's short forms, such as "-c", differ from what hex() prints, so the operands
        // are compared as numbers with freshly built states.
        BigNum a0(3, c.a), b0(3, c.b);
        qelsCmp_BN(a.ptr(), a0.ptr(), &cmp);
        EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);
        qelsCmp_BN(b.ptr(), b0.ptr(), &cmp);
        EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);
    }
    /* the same state twice */
    BigNum a(3, "-123456789abcdef"), g(3);
    // A and B may be one state; only G has to be separate.
    EXPECT_EQ(qelsGcd_BN(a.ptr(), a.ptr(), g.ptr()), qelStsNoErr);
    EXPECT_EQ(g.hex(), "0123456789abcdef");
}

TEST(Gcd, Checks)
{
    BigNum zero(1), zero2(2), a(2, "300000000"), b(3, "100000000000000000"), g1(1), g(2, "5");
    // Every number divides zero, so two zero operands have no greatest common divisor and are
    // refused.
    EXPECT_EQ(qelsGcd_BN(zero.ptr(), zero2.ptr(), g.ptr()), qelStsBadArgErr);
    // The smaller operand has two words and g1 has room for one. The gcd cannot be longer than the
    // smaller operand, so that length decides.
    EXPECT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), g1.ptr()), qelStsOutOfRangeErr) << "min size above G's room";
    /* one zero operand: the other's magnitude must fit G */
    EXPECT_EQ(qelsGcd_BN(zero.ptr(), a.ptr(), g1.ptr()), qelStsOutOfRangeErr);
    EXPECT_EQ(g1.hex(), "00000000");
    EXPECT_EQ(qelsGcd_BN(zero.ptr(), a.ptr(), g.ptr()), qelStsNoErr);
    EXPECT_EQ(g.hex(), "0000000300000000");
    /* G holds the temporaries: it may not be an operand */
    EXPECT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), a.ptr()), qelStsBadArgErr);
    // b has room for the result, so this refusal comes from the aliasing and not from the capacity
    // test.
    EXPECT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), b.ptr()), qelStsBadArgErr);
    // A zeroed block lacks the id that marks a state, so it is refused as a foreign context.
    std::vector<uint8_t> junk(64, 0);
    _cpBigNum* bad = (_cpBigNum*)junk.data();
    EXPECT_EQ(qelsGcd_BN(nullptr, b.ptr(), g.ptr()), qelStsNullPtrErr);
    EXPECT_EQ(qelsGcd_BN(a.ptr(), b.ptr(), nullptr), qelStsNullPtrErr);
    EXPECT_EQ(qelsGcd_BN(a.ptr(), bad, g.ptr()), qelStsContextMatchErr);
    // The word routine returns 0 for two zeros, where the state function reports an error.
    EXPECT_EQ(cpGcd_BNU(0, 0), 0u);
    EXPECT_EQ(cpGcd_BNU(12, 0), 12u);
    // The operands are 0xFFFF * 0x10001 and 0xFFFF * 0x10000. The second factors are consecutive
    // numbers, hence coprime, which leaves 0xFFFF.
    EXPECT_EQ(cpGcd_BNU(0xFFFFFFFFu, 0xFFFF0000u), 0xFFFFu);
}

TEST(ModInverse, WorkedExamples)
{
    // Each row can be checked by multiplying: 3 * 5 = 15 = 2 * 7 + 1, and 3 * 0x55555554 =
    // 0xfffffffc, one more than the modulus 0xfffffffb.
    struct { const char* a; const char* m; const char* inv; } cases[] = {
        {"3", "7", "00000005"},  /* the first U step reaches 1 */
        {"2", "7", "00000004"},
        {"5", "7", "00000003"},  /* the V step reaches 1 */
        {"1", "123456789abcdef", "00000001"},
        {"10001", "7fffffffffffffffffffffffffffffff", "0000ffff0000ffff0000ffff0000ffff"},
        {"3", "fffffffb", "55555554"},
        {"ffffffff", "10000000000000001", "7fffffff80000000"},
    };
    for (auto& c : cases) {
        BigNum a(4, c.a), m(5, c.m), inv(5, "-9");
        ASSERT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), inv.ptr()), qelStsNoErr) << c.a << " mod " << c.m;
        EXPECT_EQ(inv.hex(), c.inv) << c.a << " mod " << c.m;
        BigNum m0(5, c.m);
        uint32_t cmp;
        qelsCmp_BN(m.ptr(), m0.ptr(), &cmp);
        EXPECT_EQ(cmp, (uint32_t)qelCmpEqual);
    }
    /* no inverse: the modulus is rebuilt */
    BigNum a(1, "6"), m(1, "9"), inv(1, "2");
    EXPECT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), inv.ptr()), qelStsBadModulusErr);
    EXPECT_EQ(m.hex(), "00000009");
    EXPECT_EQ(a.hex(), "00000006");
    EXPECT_EQ(inv.st()->size, 1);
}

TEST(ModInverse, Checks)
{
    BigNum m(2, "7"), inv(2), small(1), big(3, "100000000000000000");
    // A must lie in 1..M-1, since it is not reduced first: 8 mod 7 is refused although 1 has an
    // inverse. The last row fixes the order of the sign tests: with both negative, A's error is
    // reported.
    struct { const char* a; const char* m; QelStatusCode st; } cases[] = {
        {"7", "7", qelStsScaleRangeErr},
        {"8", "7", qelStsScaleRangeErr},
        {"0", "7", qelStsBadArgErr},
        {"-3", "7", qelStsBadArgErr},
        {"3", "0", qelStsBadModulusErr},
        {"3", "-7", qelStsBadModulusErr},
        {"-3", "-7", qelStsBadArgErr},
    };
    for (auto& c : cases) {
        BigNum a(2, c.a), mm(2, c.m), r(2, "5");
        EXPECT_EQ(qelsModInv_BN(a.ptr(), mm.ptr(), r.ptr()), c.st) << c.a << " mod " << c.m;
        EXPECT_EQ(r.hex(), "00000005") << "nothing written";
    }
    BigNum neg(1, "-3");
    // The modulus has three words and the result room for one. A is negative as well, so the
    // status shows which test comes first.
    EXPECT_EQ(qelsModInv_BN(neg.ptr(), big.ptr(), small.ptr()), qelStsOutOfRangeErr) << "room before the signs";
    /* the result's arrays are work space: it may not be an operand */
    BigNum a(2, "3");
    EXPECT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), a.ptr()), qelStsBadArgErr);
    EXPECT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), m.ptr()), qelStsBadArgErr);
    // The refused call with m as the result must not have used its arrays as work space.
    EXPECT_EQ(m.hex(), "00000007");
    EXPECT_EQ(qelsModInv_BN(nullptr, m.ptr(), inv.ptr()), qelStsNullPtrErr);
    std::vector<uint8_t> junk(64, 0);
    EXPECT_EQ(qelsModInv_BN(a.ptr(), m.ptr(), (_cpBigNum*)junk.data()), qelStsContextMatchErr);
}
