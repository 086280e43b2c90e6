/* Constant time of the older interface's signing under valgrind's memcheck: the arithmetic of
 * the three schemes with d, k and the stored k secret, and the range masks of the key checks.
 * What the exports branch on afterwards (the key verdicts, whether r and s are usable) is public
 * by then. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "ecc/eccp.h"
#include "ecc/curve_params.h"

namespace {

struct Ctx {
    std::vector<uint8_t> mem;
    _cpGFpEC* ec;
    explicit Ctx(QelsECType type, int bits)
    {
        int size = 0;
        qelsECCPGetSize(bits, &size);
        mem.resize((size_t)size);
        qelsECCPInit(bits, (_cpGFpEC*)mem.data());
        qelsECCPSetStd(type, (_cpGFpEC*)mem.data());
        ec = ECP_STATE((_cpGFpEC*)mem.data());
    }
    int n() const { return ec->pOrderEngine->modLen; }
};

const uint32_t kD[8] = {0x15897263, 0x0c23661d, 0x171b1b65, 0x2a519a55, 0x3dff7979, 0x068c8d80, 0xbd433c6c, 0x128b2fa8};
const uint32_t kK[8] = {0x1fb2f96f, 0x260dbaae, 0xdd72b727, 0xc176d925, 0x4817663f, 0x94f94e93, 0x385c175c, 0x6cb28d99};
const uint32_t kE[8] = {0xb9effe76, 0x5d42e3d9, 0x682d48bb, 0x9a87e6fc, 0x5c377fb1, 0x28476e00, 0xcd82b8b0, 0x3524f552};

/* The stored pair k and k·G (computed before the secrets are marked). */
void storePair(Ctx& c)
{
    const int n = gfecElemLen(c.ec);
    std::vector<uint32_t> mem(4 + 3 * (size_t)n);
    _cpGFpECPoint* P = (_cpGFpECPoint*)mem.data();
    P->id = GFPEC_POINT_ID;
    P->elemLen = n;
    P->pData = mem.data() + 4;
    gfec_MulBasePoint(P, kK, 8, c.ec, c.ec->pScratch);
    std::vector<uint32_t> x(n), y(n);
    gfec_GetPoint(x.data(), y.data(), P, c.ec);
    gfec_SetPoint(c.ec->pPublicE, x.data(), y.data(), c.ec);
    memset(c.ec->pPrivateE, 0, 4 * (size_t)gfecMaxOrderLen(c.ec));
    memcpy(c.ec->pPrivateE, kK, sizeof kK);
}

QEL_CT_CASE(dsa_and_nr_with_the_stored_pair)
{
    for (QelsECType t : {ECCP256r1, SM2}) {
        Ctx c(t, 256);
        storePair(c);
        uint32_t d[8], r[8], s[8], r2[8], s2[8];
        memcpy(d, kD, sizeof d);
        qelct::secret(d, sizeof d);
        qelct::secret(c.ec->pPrivateE, 4 * (size_t)gfecMaxOrderLen(c.ec));
        const uint32_t ok = eccpSignDSACore(r, s, kE, d, 8, c.ec);
        const uint32_t okNr = eccpSignNRCore(r2, s2, kE, d, 8, c.ec);
        QEL_CT_EXPECT(qelct::reveal(ok) == 0xFFFFFFFFu && qelct::reveal(okNr) == 0xFFFFFFFFu);
        qelct::release(s, sizeof s);
        qelct::release(s2, sizeof s2);
        qelct::release(c.ec->pPrivateE, 4 * (size_t)gfecMaxOrderLen(c.ec));
        /* nothing secret is left in the pools */
        gsModEngine* fe = gfecEngine(c.ec);
        QEL_CT_EXPECT(qelct::allDefined(fe->pPool, 4 * (size_t)fe->poolLen * fe->peLen));
    }
}

QEL_CT_CASE(sm2_with_secret_keys)
{
    Ctx c(SM2, 256);
    uint32_t d[8], k[8], r[8], s[8];
    memcpy(d, kD, sizeof d);
    memcpy(k, kK, sizeof k);
    qelct::secret(d, sizeof d);
    qelct::secret(k, sizeof k);
    const uint32_t ok = eccpSignSM2Core(r, s, kE, d, 8, k, 8, c.ec);
    QEL_CT_EXPECT(qelct::reveal(ok) == 0xFFFFFFFFu);
    qelct::release(r, sizeof r);
    qelct::release(s, sizeof s);
    gsModEngine* fe = gfecEngine(c.ec);
    QEL_CT_EXPECT(qelct::allDefined(fe->pPool, 4 * (size_t)fe->poolLen * fe->peLen));
}

QEL_CT_CASE(key_range_masks)
{
    Ctx c(ECCP256r1, 256);
    uint32_t d[8];
    memcpy(d, kD, sizeof d);
    qelct::secret(d, sizeof d);
    const uint32_t below = eccpScalarInRange(d, 8, true, c.ec->pOrderEngine);
    QEL_CT_EXPECT(qelct::reveal(below) == 0xFFFFFFFFu);
}

}  // namespace
