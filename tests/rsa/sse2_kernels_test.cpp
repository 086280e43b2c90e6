/* The kernels of the SSE2 engines on 27-bit digit vectors: the square (doubled operand, two
 * passes, reduction) against the product of an operand with itself, digit for digit with the
 * carry digit, and the reduction of a product the square did not make. Sizes from the smallest
 * (J = 10) to the largest (J = 494), odd and even J, operands with every digit at its maximum,
 * just below 2m, random, and moduli whose digits are all at their maximum (the largest lane
 * sums). */
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>
#include "rsa/rsa_internal.h"

namespace {

using Words = std::vector<uint32_t>;

const uint64_t kDigitMask = (1u << 27) - 1;

/* n 64-bit lanes on a 16-byte boundary, filled with `fill`. */
struct Lanes {
    int n;
    std::vector<uint64_t> mem;
    uint64_t* p;
    explicit Lanes(int count, uint64_t fill = 0) : n(count), mem(count + 2, fill)
    {
        p = (uint64_t*)(((uintptr_t)mem.data() + 15) & ~(uintptr_t)15);
    }
    Lanes(const Lanes& o) : Lanes(o.n) { std::copy(o.p, o.p + n, p); }
    uint64_t& operator[](int i) { return p[i]; }
    uint64_t operator[](int i) const { return p[i]; }
};

/* The shape of a len-word modulus: J digits, L lanes per vector. */
int digitsOf(int len) { return (32 * len + 28) / 27; }
int lanesOf(int len) { return ((digitsOf(len) + 1) & ~1) + 4; }

/* A number's words as digits, zero up to L lanes. */
Lanes toDigits(const Words& w, int L)
{
    Lanes d(L);
    for (size_t bit = 0; bit < 32 * w.size(); bit++)
        if ((w[bit / 32] >> (bit % 32)) & 1)
            d[(int)(bit / 27)] |= (uint64_t)1 << (bit % 27);
    return d;
}

/* 2m - 1 - x over len + 1 words, for x below m. */
Words twiceLess(const Words& m, const Words& x)
{
    Words r(m.size() + 1);
    int64_t borrow = -1;
    uint32_t carryBit = 0;
    for (size_t i = 0; i <= m.size(); i++) {
        const uint64_t mi = i < m.size() ? m[i] : 0;
        const uint64_t twice = (mi << 1 | carryBit) & 0xFFFFFFFFu;
        carryBit = (uint32_t)(mi >> 31);
        const int64_t v = (int64_t)twice - (i < x.size() ? x[i] : 0) + borrow;
        r[i] = (uint32_t)v;
        borrow = v < 0 ? -1 : 0;
    }
    return r;
}

enum ModulusKind { RandomModulus, AllOnesModulus };

struct Case {
    int bits;
    ModulusKind modulus;
};

Words modulusOf(std::mt19937& rng, const Case& c)
{
    Words m(c.bits / 32, ~0u);
    if (c.modulus == RandomModulus) {
        for (auto& v : m) v = rng();
        m[0] |= 1;
        m.back() |= 0x80000000u;
    }
    return m;
}

/* 10 digits (the smallest modulus of the engines) and 494 (the largest), J odd (11, 21, 491)
 * and even, of every remainder by four (the reduction's sweeps take four digits), 38 as in a
 * 2048-bit key's factors; the all-ones moduli put the most into each lane. */
const Case kCases[] = {
    {256, RandomModulus},    {288, RandomModulus},    {544, RandomModulus},    {1024, RandomModulus},
    {2048, AllOnesModulus},  {13248, AllOnesModulus}, {13312, RandomModulus},  {13312, AllOnesModulus},
};

TEST(Sse2Kernels, SquareIsProductWithItself)
{
    std::mt19937 rng(109);
    for (const Case& c : kCases) {
        const int len = c.bits / 32, J = digitsOf(len), L = lanesOf(len);
        SCOPED_TRACE(std::to_string(c.bits) + " bits, J = " + std::to_string(J));
        const Words m = modulusOf(rng, c);
        const Lanes M = toDigits(m, L);
        const uint32_t factor = gsMontFactor(m[0]);

        /* random below 2m, just below 2m, every digit 2^27 - 1 (R' - 1, above 2m), zero */
        Words below(len);
        for (auto& v : below) v = rng();
        below.back() = m.back() - 1;
        std::vector<Lanes> operands = {toDigits(twiceLess(m, below), L), toDigits(twiceLess(m, Words(len)), L),
                                       Lanes(L), Lanes(L)};
        for (int i = 0; i < J; i++)
            operands[2][i] = kDigitMask;

        for (size_t k = 0; k < operands.size(); k++) {
            SCOPED_TRACE("operand " + std::to_string(k));
            Lanes& a = operands[k];
            Lanes want(L), work(3 * L, 0xA5A5A5A5A5A5A5A5u), got(L, 0xDEADBEEFu);
            cpMontMul_sse2(want.p, a.p, a.p, M.p, J, factor, work.p);
            /* what a holds above its J digits does not count */
            Lanes high = a;
            for (int i = J; i < L; i++)
                high[i] = ~0ull;
            cpMontSqr_sse2(got.p, high.p, M.p, J, factor, work.p);
            for (int i = 0; i <= J; i++)
                ASSERT_EQ(got[i], want[i]) << "digit " << i;
            /* in place */
            cpMontSqr_sse2(high.p, high.p, M.p, J, factor, work.p);
            for (int i = 0; i <= J; i++)
                ASSERT_EQ(high[i], want[i]) << "in place, digit " << i;
        }
    }
}

/* The reduction of any product of 2J digits in lanes: the carry-free schoolbook product of a
 * and b reduces to the multiplication's result; the modulus itself, reduced, stays m (values are
 * only almost reduced, never compared with m). */
TEST(Sse2Kernels, ReductionOfAnyProduct)
{
    std::mt19937 rng(3109);
    for (const Case& c : {kCases[1], kCases[3], kCases[7]}) {
        const int len = c.bits / 32, J = digitsOf(len), L = lanesOf(len);
        SCOPED_TRACE(c.bits);
        const Words m = modulusOf(rng, c);
        const Lanes M = toDigits(m, L);
        const uint32_t factor = gsMontFactor(m[0]);
        Lanes a(L), b(L), work(3 * L), want(L), got(L);
        for (int i = 0; i < J; i++) {
            a[i] = rng() & kDigitMask;
            b[i] = rng() & kDigitMask;
        }
        cpMontMul_sse2(want.p, a.p, b.p, M.p, J, factor, work.p);
        Lanes P(2 * J + 2, 0x5A5A5A5A5A5A5A5Au); /* the lanes above 2J are the reduction's to clear */
        for (int k = 0; k < 2 * J; k++)
            P[k] = 0;
        for (int i = 0; i < J; i++)
            for (int j = 0; j < J; j++)
                P[i + j] += a[i] * b[j];
        cpMontRed_sse2(got.p, M.p, P.p, J, factor);
        for (int i = 0; i <= J; i++)
            ASSERT_EQ(got[i], want[i]) << "digit " << i;

        Lanes Pm(2 * J + 2);
        for (int i = 0; i < J; i++)
            Pm[i] = M[i];
        cpMontRed_sse2(got.p, M.p, Pm.p, J, factor);
        for (int i = 0; i <= J; i++)
            ASSERT_EQ(got[i], i < J ? M[i] : 0) << "m reduced, digit " << i;
    }
}

}  // namespace
