/* The fixed-time word kernels under memcheck: with the operands' digits marked secret, no
 * kernel branches on them or forms an address from them (the counts are public), and the
 * results equal those computed from public copies. */
#include <cstring>
#include <vector>
#include "bignum/bnu.h"
#include "support/ct/ct_check.h"

using qelct::release;
using qelct::reveal;
using qelct::secret;

namespace {

using Words = std::vector<uint32_t>;

Words pseudoRandom(int n, uint32_t seed)
{
    Words w(n);
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        w[i] = x;
    }
    return w;
}

Words hiddenCopy(const Words& w)
{
    Words h = w;
    secret(h.data(), 4 * h.size());
    return h;
}

bool sameRevealed(Words got, const Words& expect)
{
    release(got.data(), 4 * got.size());
    return got == expect;
}

const int kSizes[] = {1, 2, 3, 4, 5, 8, 11, 16, 17, 18, 24};

/* An odd n-word modulus with its top bit set, and its factor -m^-1 mod 2^32. */
Words oddModulus(int n, uint32_t seed, uint32_t* factor)
{
    Words m = pseudoRandom(n, seed);
    m[0] |= 1;
    m[n - 1] |= 0x80000000u;
    uint32_t inv = 1;
    for (int k = 0; k < 5; k++)
        inv *= 2 - m[0] * inv;
    *factor = 0u - inv;
    return m;
}

}  // namespace

QEL_CT_CASE(linear)
{
    for (int n : kSizes) {
        Words a = pseudoRandom(n, n), b = pseudoRandom(n, 100 + n), r(n), e(n);
        Words ha = hiddenCopy(a), hb = hiddenCopy(b);
        uint32_t c = cpAdd_BNU(e.data(), a.data(), b.data(), n);
        QEL_CT_EXPECT(reveal(cpAdd_BNU(r.data(), ha.data(), hb.data(), n)) == c && sameRevealed(r, e));
        c = cpSub_BNU(e.data(), a.data(), b.data(), n);
        QEL_CT_EXPECT(reveal(cpSub_BNU(r.data(), ha.data(), hb.data(), n)) == c && sameRevealed(r, e));
        c = cpInc_BNU(e.data(), a.data(), n, 0xFFFFFFFFu);
        QEL_CT_EXPECT(reveal(cpInc_BNU(r.data(), ha.data(), n, 0xFFFFFFFFu)) == c && sameRevealed(r, e));
        e = b;
        c = cpAddMulDgt_BNU(e.data(), a.data(), n, 0x9E3779B9u);
        r = hb;
        QEL_CT_EXPECT(reveal(cpAddMulDgt_BNU(r.data(), ha.data(), n, 0x9E3779B9u)) == c && sameRevealed(r, e));
    }
}

QEL_CT_CASE(productAndSquare)
{
    for (int n : kSizes)
        for (int m : {n, n + 3}) {
            Words a = pseudoRandom(n, 7 * n), b = pseudoRandom(m, 11 * m), r(n + m), e(n + m);
            Words ha = hiddenCopy(a), hb = hiddenCopy(b);
            cpMulAdc_BNU_school(e.data(), a.data(), n, b.data(), m);
            cpMulAdc_BNU_school(r.data(), ha.data(), n, hb.data(), m);
            QEL_CT_EXPECT(sameRevealed(r, e));
        }
    for (int n : kSizes) {
        Words a = pseudoRandom(n, 13 * n), r(2 * n), e(2 * n);
        Words ha = hiddenCopy(a);
        cpSqrAdc_BNU_school(e.data(), a.data(), n);
        cpSqrAdc_BNU_school(r.data(), ha.data(), n);
        QEL_CT_EXPECT(sameRevealed(r, e));
    }
}

QEL_CT_CASE(montgomeryReduction)
{
    for (int n : kSizes) {
        /* odd modulus with its top bit set; t below m * 2^(32n), once with the final
         * subtraction taken and once without (t = m*2^(32n) - 1 and t small) */
        uint32_t factor;
        Words m = oddModulus(n, 17 * n, &factor);
        for (int variant = 0; variant < 3; variant++) {
            Words t = pseudoRandom(2 * n, 19 * n + variant);
            if (variant == 1)
                for (int i = 0; i < n; i++)
                    t[n + i] = m[i] - (i == 0); /* top half m - 1 */
            if (variant == 2)
                for (int i = n; i < 2 * n; i++)
                    t[i] = 0;
            t[2 * n - 1] &= m[n - 1];
            Words te = t, r(n), e(n);
            cpMontRedAdc_BNU(e.data(), te.data(), m.data(), n, factor);
            Words ht = hiddenCopy(t);
            cpMontRedAdc_BNU(r.data(), ht.data(), m.data(), n, factor);
            QEL_CT_EXPECT(sameRevealed(r, e));
            /* the modulus secret too (a private prime) */
            Words hm = hiddenCopy(m);
            ht = hiddenCopy(t);
            cpMontRedAdc_BNU(r.data(), ht.data(), hm.data(), n, reveal(factor));
            QEL_CT_EXPECT(sameRevealed(r, e));
        }
    }
}

#if defined(__x86_64__)
QEL_CT_CASE(montgomery64)
{
    /* the 64-bit digit kernels: every even size of the straight-line table and two loop sizes,
     * operands and (for the reduction) the modulus secret */
    for (int n : {2, 4, 6, 8, 10, 12, 14, 16, 18, 24}) {
        uint32_t factor;
        Words m = oddModulus(n, 23 * n, &factor);
        Words a = pseudoRandom(n, 29 * n), b = pseudoRandom(n, 31 * n), work(2 * n), r(n), e(n);
        a[n - 1] &= 0x7FFFFFFFu;
        b[n - 1] &= 0x7FFFFFFFu;
        Words ha = hiddenCopy(a), hb = hiddenCopy(b);
        cpMontMul64_BNU(e.data(), a.data(), b.data(), m.data(), n, factor, work.data());
        cpMontMul64_BNU(r.data(), ha.data(), hb.data(), m.data(), n, factor, work.data());
        QEL_CT_EXPECT(sameRevealed(r, e));
        cpMontSqr64_BNU(e.data(), a.data(), m.data(), n, factor, work.data());
        cpMontSqr64_BNU(r.data(), ha.data(), m.data(), n, factor, work.data());
        QEL_CT_EXPECT(sameRevealed(r, e));
        Words t = pseudoRandom(2 * n, 37 * n);
        t[2 * n - 1] &= 0x7FFFFFFFu;
        Words te = t, ht = hiddenCopy(t), hm = hiddenCopy(m);
        cpMontRed64_BNU(e.data(), te.data(), m.data(), n, factor);
        cpMontRed64_BNU(r.data(), ht.data(), hm.data(), n, reveal(factor));
        QEL_CT_EXPECT(sameRevealed(r, e));
        if (n <= 16) {
            const cpMont64Kernels& k = cpMont64Table[n / 2];
            k.add(e.data(), a.data(), b.data(), m.data());
            k.add(r.data(), ha.data(), hb.data(), m.data());
            QEL_CT_EXPECT(sameRevealed(r, e));
            k.sub(e.data(), a.data(), b.data(), m.data());
            k.sub(r.data(), ha.data(), hb.data(), m.data());
            QEL_CT_EXPECT(sameRevealed(r, e));
            k.half(e.data(), a.data(), m.data());
            k.half(r.data(), ha.data(), m.data());
            QEL_CT_EXPECT(sameRevealed(r, e));
        }
    }
}
#endif
