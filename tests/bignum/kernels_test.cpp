/* Word-array kernels: the offline differential table over sizes 1 to 40, and edge cases. */
#include "support/big_numbers.h"
#include "reference_vectors.h"

using namespace bntest;

TEST(Kernels, ReferenceTableCoversEverySize)
{
    for (const char* op : {"add", "sub", "sqr", "mred"}) {
        std::vector<int> seen(41, 0);
        for (const RefVec* v : refVectors(op))
            seen[v->n]++;
        for (int n = 1; n <= 40; n++)
            EXPECT_GT(seen[n], 0) << op << " n=" << n;
    }
    EXPECT_GE(refVectors("mul").size(), 120u);
    EXPECT_GE(refVectors("bmac").size(), 40u);
}

TEST(Kernels, AddSubAgainstReference)
{
    for (const RefVec* v : refVectors("add")) {
        Words a = W(v->a), b = W(v->b), r = W(v->r);
        Guarded out(v->n);
        uint32_t carry = cpAdd_BNU(out.data(), a.data(), b.data(), v->n);
        EXPECT_EQ(out.hex() , H(r.data(), v->n)) << "n=" << v->n;
        EXPECT_EQ(carry, r[v->n]);
        EXPECT_TRUE(out.guardsIntact());
        /* in place, result over the second operand */
        Words b2 = b;
        EXPECT_EQ(cpAdd_BNU(b2.data(), a.data(), b2.data(), v->n), carry);
        EXPECT_EQ(H(b2), H(r.data(), v->n));
    }
    for (const RefVec* v : refVectors("sub")) {
        Words a = W(v->a), b = W(v->b), r = W(v->r);
        Guarded out(v->n);
        uint32_t borrow = cpSub_BNU(out.data(), a.data(), b.data(), v->n);
        EXPECT_EQ(out.hex(), H(r.data(), v->n)) << "n=" << v->n;
        EXPECT_EQ(borrow, r[v->n]);
        EXPECT_TRUE(out.guardsIntact());
        Words a2 = a, b2 = b;
        EXPECT_EQ(cpSub_BNU(a2.data(), a2.data(), b.data(), v->n), borrow);
        EXPECT_EQ(cpSub_BNU(b2.data(), a.data(), b2.data(), v->n), borrow);
        EXPECT_EQ(H(a2), H(r.data(), v->n));
        EXPECT_EQ(H(b2), H(r.data(), v->n));
    }
}

TEST(Kernels, ProductAndSquareAgainstReference)
{
    for (const RefVec* v : refVectors("mul")) {
        Words a = W(v->a), b = W(v->b);
        int nA = (int)a.size(), nB = (int)b.size();
        Guarded r(nA + nB); /* arbitrary previous contents must not matter */
        uint32_t top = cpMulAdc_BNU_school(r.data(), a.data(), nA, b.data(), nB);
        EXPECT_EQ(r.hex(), v->r) << nA << "x" << nB;
        EXPECT_EQ(top, r[nA + nB - 1]);
        EXPECT_TRUE(r.guardsIntact());
    }
    for (const RefVec* v : refVectors("sqr")) {
        Words a = W(v->a);
        Guarded r(2 * v->n), r2(2 * v->n, 0);
        cpSqrAdc_BNU_school(r.data(), a.data(), v->n);
        EXPECT_EQ(r.hex(), v->r) << "n=" << v->n;
        EXPECT_TRUE(r.guardsIntact());
        /* the product kernel takes the squaring branch for one operand pointer */
        cpMulAdc_BNU_school(r2.data(), a.data(), v->n, a.data(), v->n);
        EXPECT_EQ(r2.hex(), v->r) << "n=" << v->n;
        EXPECT_TRUE(r2.guardsIntact());
    }
}

TEST(Kernels, MontgomeryReductionAgainstReference)
{
    for (const RefVec* v : refVectors("mred")) {
        Words m = W(v->a), t = W(v->b);
        uint32_t k = (uint32_t)std::stoul(v->c, nullptr, 16);
        Guarded tt(t), r(v->n);
        cpMontRedAdc_BNU(r.data(), tt.data(), m.data(), v->n, k);
        EXPECT_EQ(r.hex(), v->r) << "n=" << v->n;
        EXPECT_TRUE(r.guardsIntact() && tt.guardsIntact());
        for (int i = 0; i < v->n; i++)
            EXPECT_EQ(tt[i], 0u) << "low half of t is cleared";
        /* the result may land in t itself */
        Guarded t2(t);
        cpMontRedAdc_BNU(t2.data(), t2.data(), m.data(), v->n, k);
        EXPECT_EQ(H(t2.data(), v->n), v->r) << "in place, n=" << v->n;
    }
}

/* All digits 2^32-1 in both operands: r = 1, zeros, 2^32-2, then ones. Covers the generic
 * product at 1 to 3 digits, every straight-line size and the loops from 18 on, for the
 * product, its squaring branch and the squaring kernel. */
TEST(Kernels, AllOnesProductsEverySize)
{
    for (int n = 1; n <= 20; n++) {
        Words a(n, 0xFFFFFFFFu), b(n, 0xFFFFFFFFu);
        Words expect(2 * n, 0);
        expect[0] = 1;
        expect[n] = 0xFFFFFFFEu;
        for (int i = n + 1; i < 2 * n; i++)
            expect[i] = 0xFFFFFFFFu;
        Guarded r1(2 * n), r2(2 * n), r3(2 * n);
        EXPECT_EQ(cpMulAdc_BNU_school(r1.data(), a.data(), n, b.data(), n), expect[2 * n - 1]);
        cpMulAdc_BNU_school(r2.data(), a.data(), n, a.data(), n);
        cpSqrAdc_BNU_school(r3.data(), a.data(), n);
        EXPECT_EQ(r1.hex(), H(expect)) << "n=" << n;
        EXPECT_EQ(r2.hex(), H(expect)) << "n=" << n;
        EXPECT_EQ(r3.hex(), H(expect)) << "n=" << n;
        EXPECT_TRUE(r1.guardsIntact() && r2.guardsIntact() && r3.guardsIntact());

        Words zero(n, 0);
        Guarded z(2 * n);
        cpSqrAdc_BNU_school(z.data(), zero.data(), n);
        EXPECT_EQ(z.hex(), H(Words(2 * n, 0)));
    }
}

#if QEL_TEST_BUILD_SSE2
/* The SSE2 build's product with no digits of b only clears r, as far as aLen + bLen reaches,
 * and returns 0. */
TEST(Kernels, ProductWithoutDigitsOfB)
{
    const Words a(3, 0x12345678u), b(1, 5);
    for (int bLen : {0, -1, -3}) {
        Guarded r(3);
        EXPECT_EQ(0u, cpMulAdc_BNU_school(r.data(), a.data(), 3, b.data(), bLen)) << bLen;
        Words expect(3, 0xA5A5A5A5u);
        for (int i = 0; i < 3 + bLen; i++)
            expect[i] = 0;
        EXPECT_EQ(r.hex(), H(expect)) << bLen;
        EXPECT_TRUE(r.guardsIntact());
    }
}
#endif

TEST(Kernels, LinearEdgeCases)
{
    const uint32_t F = 0xFFFFFFFFu;
    for (int n : {1, 2, 5}) {
        Words ones(n, F), zero(n, 0), one(n, 0), r(n);
        one[0] = 1;
        /* all ones + all ones: 2^32-2 then ones, carry 1 */
        EXPECT_EQ(cpAdd_BNU(r.data(), ones.data(), ones.data(), n), 1u);
        Words e = ones;
        e[0] = 0xFFFFFFFEu;
        EXPECT_EQ(r, e);
        /* 0 - 1: all ones, borrow 1; x - x in place: zero, no borrow */
        EXPECT_EQ(cpSub_BNU(r.data(), zero.data(), one.data(), n), 1u);
        EXPECT_EQ(r, ones);
        EXPECT_EQ(cpSub_BNU(r.data(), r.data(), r.data(), n), 0u);
        EXPECT_EQ(r, zero);
        /* increment: d = 0 copies; ones + 1 = 0 carry 1 */
        EXPECT_EQ(cpInc_BNU(r.data(), ones.data(), n, 0), 0u);
        EXPECT_EQ(r, ones);
        EXPECT_EQ(cpInc_BNU(r.data(), ones.data(), n, 1), 1u);
        EXPECT_EQ(r, zero);
        /* r = a = all ones, d = 2^32-1: r[0] = 0, the rest ones, carry digit 2^32-1 */
        Words acc = ones;
        EXPECT_EQ(cpAddMulDgt_BNU(acc.data(), ones.data(), n, F), F);
        e = ones;
        e[0] = 0;
        EXPECT_EQ(acc, e);
    }
    /* a[0] = 5, rest ones, + (2^32-1): r[0] = 4, rest 0, carry 1 */
    Words a = {5, 0xFFFFFFFFu, 0xFFFFFFFFu}, r(3);
    EXPECT_EQ(cpInc_BNU(r.data(), a.data(), 3, 0xFFFFFFFFu), 1u);
    EXPECT_EQ(r, (Words{4, 0, 0}));
    /* doubling in place returns the bit shifted out */
    Words d = {0x80000001u, 0x80000000u};
    EXPECT_EQ(cpAdd_BNU(d.data(), d.data(), d.data(), 2), 1u);
    EXPECT_EQ(d, (Words{2, 1}));
    /* r*8 by adding r*7 to r in place */
    Words x = {0x20000000u, 0x10000000u};
    EXPECT_EQ(cpAddMulDgt_BNU(x.data(), x.data(), 2, 7), 0u);
    EXPECT_EQ(x, (Words{0, 0x80000001u}));

    /* decrement: d = 0 copies; a borrow through zero words; in place stops early */
    Words src = {0, 0, 1}, dst(3, 7);
    EXPECT_EQ(cpDec_BNU(dst.data(), src.data(), 3, 0), 0u);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(cpDec_BNU(dst.data(), src.data(), 3, 1), 0u);
    EXPECT_EQ(dst, (Words{0xFFFFFFFFu, 0xFFFFFFFFu, 0}));
    Words z = {0, 0};
    EXPECT_EQ(cpDec_BNU(z.data(), z.data(), 2, 1), 1u);
    EXPECT_EQ(cpDec_BNU(z.data(), z.data(), 0, 1), 1u);
}

TEST(Kernels, MontgomeryReductionEdgeCases)
{
    /* n = 1, m = 2^32-1, factor 1, t = 1: r = 1 and t left as {0, 1} */
    uint32_t m1 = 0xFFFFFFFFu, t1[2] = {1, 0}, r1 = 7;
    cpMontRedAdc_BNU(&r1, t1, &m1, 1, 1);
    EXPECT_EQ(r1, 1u);
    EXPECT_EQ(t1[0], 0u);
    EXPECT_EQ(t1[1], 1u);

    /* t = 0 gives 0 at a straight-line size and in the loop */
    for (int n : {3, 4, 16, 17}) {
        Words m(n, 0x12345679u), t(2 * n, 0), r(n, 0xAAAAAAAAu);
        m[n - 1] = 0x80000001u;
        uint32_t inv = 1; /* m[0]^-1 mod 2^32 by Newton steps */
        for (int i = 0; i < 5; i++)
            inv *= 2 - m[0] * inv;
        cpMontRedAdc_BNU(r.data(), t.data(), m.data(), n, 0u - inv);
        EXPECT_EQ(r, Words(n, 0)) << "n=" << n;
    }

    /* t >= m*R: still congruent and below R, but not reduced. m = 3, n = 1, R = 2^32:
     * t = 2^64-1 gives y = (t + u*m)/R = 2^32+1 after the steps, so the result is y - m. */
    uint32_t m3 = 3, t3[2] = {0xFFFFFFFFu, 0xFFFFFFFFu}, r3 = 0;
    uint32_t k3 = 0x55555555u; /* -3^-1 mod 2^32 */
    cpMontRedAdc_BNU(&r3, t3, &m3, 1, k3);
    /* (2^64-1) * 2^-32 mod 3 = 0 */
    EXPECT_EQ(r3 % 3, 0u);
}
