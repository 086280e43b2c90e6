/* Constant time of the affine conversion of a Jacobian point over a prime field under valgrind's
 * memcheck: Z (and X, Y) secret, as in a product k*G. The control converts through the field's
 * variable-time inverse, which must be reported. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "ecc/curve_params.h"
#include "ecc/gfpec.h"

namespace {

struct P256 {
    std::vector<uint8_t> fieldMem, curveMem, a, b;
    std::vector<uint32_t> pointMem;
    _cpGFp* gf;
    _cpGFpEC* ec;
    _cpGFpECPoint* P;
    uint32_t x[8], y[8];
    P256()
    {
        int size = 0;
        qelsGFpGetSize(256, &size);
        fieldMem.resize((size_t)size);
        gf = (_cpGFp*)fieldMem.data();
        qelsGFpInitFixed(256, qelsGFpMethod_p256r1(), gf);
        qelsGFpElementGetSize(gf, &size);
        a.resize((size_t)size);
        b.resize((size_t)size);
        qelsGFpElementInit(secp256r1_a, 8, (_cpGFpElement*)a.data(), gf);
        qelsGFpElementInit(secp256r1_b, 8, (_cpGFpElement*)b.data(), gf);
        qelsGFpECGetSize(gf, &size);
        curveMem.resize((size_t)size);
        qelsGFpECInit(gf, (_cpGFpElement*)a.data(), (_cpGFpElement*)b.data(), (_cpGFpEC*)curveMem.data());
        ec = ECP_STATE((_cpGFpEC*)curveMem.data());
        /* G in Jacobian form with Z = some lambda, built through the field */
        gsModEngine* e = GFP_STATE(gf)->pEngine;
        pointMem.assign((sizeof(_cpGFpECPoint) + 3) / 4 + 24, 0);
        P = (_cpGFpECPoint*)pointMem.data();
        P->id = GFPEC_POINT_ID;
        P->elemLen = 8;
        P->pData = (uint32_t*)((uint8_t*)P + sizeof(_cpGFpECPoint));
        const uint32_t lambda[8] = {0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834, 0x1082276B, 0xF3A27251, 0xF86C6A11, 0x0D1B2A3C};
        uint32_t* X = P->pData;
        uint32_t *Y = X + 8, *Z = Y + 8, l2[8], l3[8];
        e->method->encode(x, secp256r1_gx, e);
        e->method->encode(y, secp256r1_gy, e);
        e->method->encode(Z, lambda, e);
        e->method->sqr(l2, Z, e);
        e->method->mul(l3, l2, Z, e);
        e->method->mul(X, x, l2, e);
        e->method->mul(Y, y, l3, e);
        P->flags = ecPointFlagFinite;
    }
};

}  // namespace

QEL_CT_CASE(affine_conversion)
{
    P256 c;
    uint32_t ox[8], oy[8];
    qelct::secret(c.P->pData, 4 * 24);
    const int finite = gfec_GetPoint(ox, oy, c.P, c.ec);
    qelct::release(ox, sizeof ox);
    qelct::release(oy, sizeof oy);
    QEL_CT_EXPECT(finite == 1);
    QEL_CT_EXPECT(memcmp(ox, c.x, sizeof ox) == 0 && memcmp(oy, c.y, sizeof oy) == 0);
}

/* The field's inverse follows Z's value: the check must see it. */
QEL_CT_CONTROL(variable_inverse)
{
    P256 c;
    uint32_t inv[8];
    qelct::secret(c.P->pData + 16, 32);
    cpGFpInv(inv, c.P->pData + 16, GFP_STATE(c.gf)->pEngine);
    qelct::release(inv, sizeof inv);
}
