/* Inversion and the signing equation modulo the order of a group. */
#include "modular/mod_order.h"
#include "modular/mod_exp.h"
#include "modular/window_walk.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

/* Longest modulus of the windowed inversion (a curve order over a 1024-bit field); longer ones
 * take the binary method. */
#define GS_INV_WINDOW_WORDS 33
#define GS_INV_WINDOW_BITS 4

namespace {

/* Squares and products of the inversion through the engine's sqr and mul slots; power()
 * multiplies by the base x (for the table). */
struct InvSteps {
    gsModEngine* e;
    uint32_t* acc;
    const uint32_t* x;
    int n;
    void square() { e->method->sqr(acc, acc, e); }
    void multiply(const uint32_t* entry, uint32_t) { e->method->mul(acc, acc, entry, e); }
    void assign(const uint32_t* entry, uint32_t) { memmove(acc, entry, 4 * (size_t)n); }
    void power(uint32_t* dst, const uint32_t* src) { e->method->mul(dst, src, x, e); }
};

}  // namespace

uint32_t gsModInvPrime(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
    const int entry = e->poolUsed;
    uint32_t* exponent = gsPoolTake(e, 1);
    cpDec_BNU(exponent, e->pModulus, n, 2); /* public: m - 2 */
    e->method->encode(r, a, e);
    if (n > GS_INV_WINDOW_WORDS) {
        cpMontExpBin_BNU(r, r, n, exponent, n, e);
    } else {
        /* fixed windows over the public exponent: its zero windows are skipped, every other
         * window multiplies by a power of a read from the table at the window's (public) value */
        uint32_t table[(1 << GS_INV_WINDOW_BITS) * GS_INV_WINDOW_WORDS];
        gsWindowTable t = gsWindowTableOf(gsTablePlain, table, n, GS_INV_WINDOW_BITS);
        InvSteps steps = {e, r, table + n, n};
        gsWindowTablePut(&t, 0, e->pMontR);
        gsWindowPowers(steps, &t, r, NULL);
        gsWindowStream s = {exponent, n, t, NULL};
        gsWindowWalk(steps, &s, 1, gsDigitsPlain, cpBitSize_BNU(exponent, n), GS_INV_WINDOW_BITS);
        cpCtWipe(table, 4 * (size_t)n << GS_INV_WINDOW_BITS);
    }
    /* a * a^-1 R / R in the exponent's element: 1 exactly when the power is the inverse */
    uint32_t* check = exponent;
    e->method->mul(check, r, a, e);
    check[0] ^= 1;
    const uint32_t inverted = cpCtIsZeroWords(check, n);
    gsPoolRelease(e, 1);
    gsPoolCheckLevel(e, entry);
    return inverted;
}

uint32_t gsModSignCore(uint32_t* s, const uint32_t* k, const uint32_t* x, const uint32_t* r, const uint32_t* h,
                       gsModEngine* e, uint32_t* work)
{
    /* x r leaves the Montgomery domain as it is formed (x enters it), k^-1 enters it and leaves
     * with the last product */
    const int n = e->modLen;
    const gsModMethod* mt = e->method;
    uint32_t* kInv = work;
    const uint32_t inverted = gsModInvPrime(kInv, k, e);
    mt->encode(s, x, e);
    mt->mul(s, s, r, e);
    gs_mont_add(s, s, h, e);
    mt->mul(s, s, kInv, e);
    cpCtWipe(kInv, 4 * (size_t)n);
    gsPoolWipeFree(e);
    return inverted;
}
