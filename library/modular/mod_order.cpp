/* Inversion and the signing equation modulo a prime order. */
#include "modular/mod_order.h"
#include "modular/mod_exp.h"
#include "frame/constant_time.h"

uint32_t* gsModInvPrime(uint32_t* r, const uint32_t* a, gsModEngine* e)
{
    const int n = e->modLen;
    const int entry = e->poolUsed;
    uint32_t* exponent = gsPoolTake(e, 1);
    cpDec_BNU(exponent, e->pModulus, n, 2); /* public: m - 2 */
    e->method->encode(r, a, e);
    cpMontExpBin_BNU(r, r, n, exponent, n, e);
    gsPoolRelease(e, 1);
    gsPoolCheckLevel(e, entry);
    return r;
}

void gsModSignCore(uint32_t* s, const uint32_t* k, const uint32_t* x, const uint32_t* r, const uint32_t* h,
                   gsModEngine* e, uint32_t* work)
{
    /* x r leaves the Montgomery domain as it is formed (x enters it), k^-1 enters it and leaves
     * with the last product */
    const int n = e->modLen;
    const gsModMethod* mt = e->method;
    uint32_t* kInv = work;
    gsModInvPrime(kInv, k, e);
    mt->encode(s, x, e);
    mt->mul(s, s, r, e);
    gs_mont_add(s, s, h, e);
    mt->mul(s, s, kInv, e);
    cpCtWipe(kInv, 4 * (size_t)n);
    gsPoolWipeFree(e);
}
