/* The 64-bit digit Montgomery kernels of the x86_64 builds against the 32-bit ones: the same
 * results for every even size from 2 to 16 words (the straight-line ones) and a few longer
 * ones (the loop), on moduli near R and far below it, operands 0, 1, m-1 and random, with
 * the results in place over an operand and the arrays only 4-aligned. */
#include "support/big_numbers.h"
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"

using namespace bntest;

#if defined(__x86_64__)

namespace {

// A xorshift generator with a fixed seed in each test, so a failing case comes back on the next
// run. The state must not be zero, because the shifts and xors would then yield zero for good.
struct Rng {
    uint64_t s;
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Returns bits 16 to 47 of the 64-bit state.
        return (uint32_t)(s >> 16);
    }
};

// Computes -m0^-1 mod 2^32 by Newton steps. For odd m0 the start value 1 is right in its lowest
// bit, and each step doubles the number of right bits: 1, 2, 4, 8, 16, 32, hence five rounds. For
// m0 = 3, inv ends as 0xAAAAAAAB and the result is 0x55555555, since 3 * 0x55555555 = 2^32 - 1. An
// even m0 has no inverse.
uint32_t factorOf(uint32_t m0)
{
    uint32_t inv = 1;
    for (int i = 0; i < 5; i++)
        inv *= 2 - m0 * inv;
    return 0u - inv;
}

/* n words starting one word past an 8-byte boundary, with a guard word on each side. */
class Odd {
public:
    // The n words start at index 1 or 2 of the vector, so n + 3 words leave room for both guards,
    // data()[-1] and data()[n].
    explicit Odd(int n) : v_(n + 3, 0x5EC0DE5Eu), n_(n) {}
    // Overwrites the n inner words and leaves the guard pattern around them.
    Odd(const Words& w) : Odd((int)w.size()) { std::copy(w.begin(), w.end(), data()); }
    uint32_t* data() { return v_.data() + 1 + ((uintptr_t)v_.data() % 8 == 0); }
    Words words() { return Words(data(), data() + n_); }
    bool guardsIntact() { return data()[-1] == 0x5EC0DE5Eu && data()[n_] == 0x5EC0DE5Eu; }

private:
    Words v_;
    int n_;
};

// The expected value a*b*R^-1 mod m with R = 2^(32n), built from the 32-bit kernels: the full
// product of 2n words first, then one reduction. k must be factorOf(m[0]).
Words reference(const Words& a, const Words& b, const Words& m, uint32_t k)
{
    const int n = (int)m.size();
    Words t(2 * n), r(n);
    cpMulAdc_BNU_school(t.data(), a.data(), n, b.data(), n);
    cpMontRedAdc_BNU(r.data(), t.data(), m.data(), n, k);
    return r;
}

// The moduli are odd, as factorOf needs, and have a nonzero top word, which operandsOf divides by.
std::vector<Words> moduliOf(int n, Rng& g)
{
    std::vector<Words> ms;
    Words m(n);
    for (auto& w : m)
        w = g.next();
    m[0] |= 1;
    m[n - 1] |= 0x80000000u;
    ms.push_back(m);             /* random, full size */
    ms.push_back(Words(n, ~0u)); /* R - 1: the factor is 1 */
    // Keeps the random lower words and replaces the top one, so m lies between 2^(32(n-1)) and
    // twice that.
    m[n - 1] = 1;
    ms.push_back(m);             /* far below R: the final subtraction's carry stays 0 */
    Words p(n, 0);               /* 2^(32n-1) + 1 */
    p[0] = 1;
    p[n - 1] = 0x80000000u;
    ms.push_back(p);
    return ms;
}

// Each operand is below m, the range in which the kernels' results are compared.
std::vector<Words> operandsOf(const Words& m, Rng& g)
{
    const int n = (int)m.size();
    Words zero(n, 0), one(n, 0), top = m, r(n), s(n);
    one[0] = 1;
    // No borrow can arise, because the low word of an odd m is at least 1.
    top[0] -= 1; /* m - 1 (m is odd) */
    /* random below m, and m's top word less one over all-ones words (just below m) */
    for (int i = 0; i < n; i++) {
        r[i] = g.next();
        s[i] = ~0u;
    }
    // A top word strictly below m's makes r < m whatever the lower words are. With a top word of 1
    // the remainder is 0.
    r[n - 1] = g.next() % m[n - 1];
    s[n - 1] = m[n - 1] - 1;
    return {zero, one, top, r, s};
}

}  // namespace

// Multiplies all 25 ordered pairs of the five operands for each modulus, then squares each
// operand. Each result is checked in a separate buffer with guards and again written over an
// input.
TEST(Mont64, AgreesWithThe32BitKernels)
{
    Rng g{0x9E3779B97F4A7C15ull};
    for (int n : {2, 4, 6, 8, 10, 12, 14, 16, 18, 24, 34}) {
        for (const Words& m : moduliOf(n, g)) {
            const uint32_t k = factorOf(m[0]);
            const std::vector<Words> ops = operandsOf(m, g);
            Odd mm(m);
            // The kernels get this buffer from its second word on, which still leaves them 2n
            // words.
            Words work(2 * n + 1);
            for (const Words& a : ops)
                for (const Words& b : ops) {
                    const Words expect = reference(a, b, m, k);
                    Odd r(n), ra(a), rb(b);
                    cpMontMul64_BNU(r.data(), ra.data(), rb.data(), mm.data(), n, k, work.data() + 1);
                    EXPECT_EQ(H(r.words()), H(expect)) << "mul n=" << n << " m=" << H(m) << " a=" << H(a) << " b=" << H(b);
                    EXPECT_TRUE(r.guardsIntact());
                    // This call replaces ra by the product, so the next one must read a from the
                    // untouched vector.
                    cpMontMul64_BNU(ra.data(), ra.data(), rb.data(), mm.data(), n, k, work.data() + 1);
                    cpMontMul64_BNU(rb.data(), a.data(), rb.data(), mm.data(), n, k, work.data() + 1);
                    EXPECT_EQ(H(ra.words()), H(expect)) << "mul over a, n=" << n;
                    EXPECT_EQ(H(rb.words()), H(expect)) << "mul over b, n=" << n;
                }
            for (const Words& a : ops) {
                // The square is compared with the general product a*a, not with another squaring
                // routine.
                const Words expect = reference(a, a, m, k);
                Odd r(n), ra(a);
                cpMontSqr64_BNU(r.data(), ra.data(), mm.data(), n, k, work.data() + 1);
                EXPECT_EQ(H(r.words()), H(expect)) << "sqr n=" << n << " m=" << H(m) << " a=" << H(a);
                EXPECT_TRUE(r.guardsIntact());
                cpMontSqr64_BNU(ra.data(), ra.data(), mm.data(), n, k, work.data() + 1);
                EXPECT_EQ(H(ra.words()), H(expect)) << "sqr in place, n=" << n;
            }
        }
    }
}

TEST(Mont64, AdditiveOperationsAgreeWithTheWordKernels)
{
    Rng g{0x5851F42D4C957F2Dull};
    for (int n = 2; n <= 16; n += 2) {
        // The table is indexed by the number of 64-bit digits, here 1 to 8.
        const cpMont64Kernels& kn = cpMont64Table[n / 2];
        for (const Words& m : moduliOf(n, g)) {
            Odd mm(m);
            const std::vector<Words> ops = operandsOf(m, g);
            for (const Words& a : ops) {
                for (const Words& b : ops) {
                    Words sum(n), diff(n), t(n);
                    // The inner addition fills sum and returns its carry before the outer call
                    // runs. The carry matters for moduli near R: with n = 2, m = 2^64 - 1 and a =
                    // b = m - 1, the sum is 2^65 - 4, which needs a 65th bit, and subtracting m
                    // gives m - 2.
                    cpCtSubIfAtLeast(sum.data(), cpAdd_BNU(sum.data(), a.data(), b.data(), n), m.data(), n, t.data());
                    // A borrow means a < b; it is turned into a mask that adds m back, so 0 - (m -
                    // 1) becomes 1.
                    cpCtAddIfMask(diff.data(), cpCtMaskFromBit32(cpSub_BNU(diff.data(), a.data(), b.data(), n)), m.data(), n);
                    Odd r(n), ra(a), rb(b);
                    kn.add(r.data(), ra.data(), rb.data(), mm.data());
                    EXPECT_EQ(H(r.words()), H(sum)) << "add n=" << n << " m=" << H(m) << " a=" << H(a) << " b=" << H(b);
                    kn.sub(r.data(), ra.data(), rb.data(), mm.data());
                    EXPECT_EQ(H(r.words()), H(diff)) << "sub n=" << n << " m=" << H(m) << " a=" << H(a) << " b=" << H(b);
                    EXPECT_TRUE(r.guardsIntact());
                    // Overwrites rb, so the addition after it takes b from the original vector,
                    // while ra still holds a.
                    kn.sub(rb.data(), ra.data(), rb.data(), mm.data());
                    kn.add(ra.data(), ra.data(), b.data(), mm.data());
                    EXPECT_EQ(H(ra.words()), H(sum)) << "add over a, n=" << n;
                    EXPECT_EQ(H(rb.words()), H(diff)) << "sub over b, n=" << n;
                }
                /* a/2: (a + m) / 2 when a is odd, with the sum's carry as the top bit */
                Words s(n + 1, 0), half(n + 1);
                for (int i = 0; i < n; i++)
                    s[i] = a[0] & 1 ? m[i] : 0;
                // The carry must be kept for the shift: with m = 2^64 - 1 and a = 1 the n low
                // words sum to 0, and the half, 2^63, comes from the carry alone.
                s[n] = cpAdd_BNU(s.data(), s.data(), a.data(), n);
                cpLSR_BNU(half.data(), s.data(), n + 1, 1);
                // The dropped top word is zero, since (a + m) / 2 is below m.
                half.resize(n);
                Odd ra(a);
                kn.half(ra.data(), ra.data(), mm.data());
                EXPECT_EQ(H(ra.words()), H(half)) << "half n=" << n << " m=" << H(m) << " a=" << H(a);
                EXPECT_TRUE(ra.guardsIntact());
            }
        }
    }
}

TEST(Mont64, ReductionAgreesWithThe32BitKernel)
{
    Rng g{0x2545F4914F6CDD1Dull};
    for (int n : {2, 4, 6, 8, 10, 12, 14, 16, 18, 34}) {
        for (const Words& m : moduliOf(n, g)) {
            const uint32_t k = factorOf(m[0]);
            for (const Words& hi : operandsOf(m, g)) {
                /* t = hi*R + lo, below m*R: up to m*R - 1 */
                Words t(2 * n);
                for (int i = 0; i < n; i++) {
                    // A zero upper half gets a zero lower half, which makes t = 0.
                    t[i] = hi == Words(n, 0) ? 0 : g.next();
                    t[n + i] = hi[i];
                }
                // Picks m - 1 by its low word and fills the lower half with ones, giving t = m*R -
                // 1, the largest input allowed. A modulus with low word 1 also matches the operand
                // 0, and t is then R - 1, still in range.
                if (hi[0] == m[0] - 1)
                    for (int i = 0; i < n; i++)
                        t[i] = ~0u;
                // The 32-bit kernel works on a copy, so t stays as built for the later calls and
                // the failure message.
                Words t32 = t, expect(n);
                cpMontRedAdc_BNU(expect.data(), t32.data(), m.data(), n, k);
                Odd tt(t), r(n), mm(m);
                cpMontRed64_BNU(r.data(), tt.data(), mm.data(), n, k);
                EXPECT_EQ(H(r.words()), H(expect)) << "red n=" << n << " t=" << H(t);
                EXPECT_TRUE(r.guardsIntact());
                // Holds all 2n words of t; the result lands in the lower n, and the upper half is
                // not compared.
                Odd in(t);
                cpMontRed64_BNU(in.data(), in.data(), mm.data(), n, k);
                EXPECT_EQ(H(Words(in.data(), in.data() + n)), H(expect)) << "red in place, n=" << n;
            }
        }
    }
}

#else

// Keeps the test name on other platforms, where it reports a skip.
TEST(Mont64, AgreesWithThe32BitKernels) { GTEST_SKIP() << "64-bit digit kernels are built for x86_64 only"; }

#endif
