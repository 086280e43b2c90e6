/* Modular inverse in the Montgomery domain: Kaliski's almost Montgomery inverse, then a
 * correction of the power of two. Variable time: for public values only. */
#include "modular/mod_engine.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

static bool isOne(const uint32_t* a, int n)
{
    uint32_t d = a[0] ^ 1;
    for (int i = 1; i < n; i++)
        d |= a[i];
    return d == 0;
}

int alm_mont_inv(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
    const uint32_t* m = e->pModulus;
    uint32_t* u = gsPoolTake(e, 4);
    uint32_t* x1 = u + n;
    uint32_t* v = x1 + n;
    uint32_t* x2 = v + n;
    for (int i = 0; i < n; i++) {
        u[i] = m[i];
        x1[i] = 0;
        v[i] = a[i];
        x2[i] = 0;
    }
    x1[0] = 1;

    /* Invariants: x1*a = u*2^k, x2*a = -v*2^k (mod m); x2 < 2m, its top bit in `lost`. */
    int k = 0;
    uint32_t lost = 0;
    while (!gsIsZeroWords(v, n)) {
        if (!(u[0] & 1)) {
            cpLSR_BNU(u, u, n, 1);
            cpAdd_BNU(x1, x1, x1, n);
        } else if (!(v[0] & 1)) {
            cpLSR_BNU(v, v, n, 1);
            cpAdd_BNU(x2, x2, x2, n);
        } else if (cpOrderSameLen_BNU(u, v, n) > 0) {
            cpSub_BNU(u, u, v, n);
            cpLSR_BNU(u, u, n, 1);
            cpAdd_BNU(x2, x2, x1, n);
            cpAdd_BNU(x1, x1, x1, n);
        } else {
            cpSub_BNU(v, v, u, n);
            cpLSR_BNU(v, v, n, 1);
            cpAdd_BNU(x1, x1, x2, n);
            lost += cpAdd_BNU(x2, x2, x2, n);
        }
        k++;
    }

    if (!isOne(u, n)) {
        k = 0;
    } else {
        /* x2 (with its lost bit) reduced below m, then negated */
        uint32_t borrow = cpSub_BNU(u, x2, m, n);
        cpCtSelectWords32(x2, cpCtMaskEq32(borrow, lost), u, x2, n);
        cpSub_BNU(r, m, x2, n);
    }
    gsPoolRelease(e, 4);
    return k;
}

uint32_t* gs_mont_inv(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen, bits = 32 * n;
    int k = alm_mont_inv(r, a, e);
    if (!k)
        return NULL;
    uint32_t* t = gsPoolTake(e, 1);
    if (k <= bits) {
        e->method->mul(r, r, e->pMontR2, e); /* times R */
        k += bits;
    }
    /* r = a^-1 * 2^k with bits < k <= 2*bits; one product by 2^(2*bits - k) leaves a^-1 * R */
    for (int i = 0; i < n; i++)
        t[i] = 0;
    int bit = 2 * bits - k;
    t[bit / 32] = 1u << (bit % 32);
    e->method->mul(r, r, t, e);
    gsPoolRelease(e, 1);
    return r;
}
