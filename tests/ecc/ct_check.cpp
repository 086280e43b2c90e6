/* Constant time under valgrind's memcheck, on P-256: the affine conversion of a Jacobian point
 * with Z (and X, Y) secret, as in a product k*G, and the scalar multiplications k*P (for a point
 * of the curve, and for one off it, whose additions are all masked) and k*G (with
 * and without the base-point table) followed by that conversion, with k secret, and the export
 * qelsGFpECMulPoint. The controls
 * convert through the field's variable-time inverse and add secret points with the addition
 * that branches on equal abscissas: memcheck must report both. */
#include <cstring>
#include <vector>
#include "support/ct/ct_check.h"
#include "ecc/data/curve_params.h"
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
        /* the subgroup: G and the order */
        qelsBigNumGetSize(9, &size);
        order.resize((size_t)size);
        cofactor.resize((size_t)size);
        _cpBigNum* r = (_cpBigNum*)order.data();
        _cpBigNum* h = (_cpBigNum*)cofactor.data();
        qelsBigNumInit(9, r);
        qelsBigNumInit(9, h);
        const uint32_t one = 1;
        qelsSet_BN(qelBigNumPositive, 8, secp256r1_r, r);
        qelsSet_BN(qelBigNumPositive, 1, &one, h);
        qelsGFpECSetSubgroup((_cpGFpElement*)gxElem(), (_cpGFpElement*)gyElem(), r, h, (_cpGFpEC*)curveMem.data());
        qelsGFpECScratchBufferSize(2, (_cpGFpEC*)curveMem.data(), &size);
        scratch.resize((size_t)size);
        resultMem.assign(pointMem.size(), 0);
        R = (_cpGFpECPoint*)resultMem.data();
        *R = *P;
        R->pData = (uint32_t*)((uint8_t*)R + sizeof(_cpGFpECPoint));
    }
    std::vector<uint8_t> order, cofactor, scratch, gxMem, gyMem;
    std::vector<uint32_t> resultMem;
    _cpGFpECPoint* R;

    const _cpGFpElement* gxElem() { return element(gxMem, secp256r1_gx); }
    const _cpGFpElement* gyElem() { return element(gyMem, secp256r1_gy); }
    const _cpGFpElement* element(std::vector<uint8_t>& mem, const uint32_t* v)
    {
        int size = 0;
        qelsGFpElementGetSize(gf, &size);
        mem.resize((size_t)size);
        qelsGFpElementInit(v, 8, (_cpGFpElement*)mem.data(), gf);
        return (_cpGFpElement*)mem.data();
    }

    /* k*P by `mul` with k secret, then the affine result; checked against the same call with k
     * public. Whether the product is infinity is public (a secret scalar lies in [1, n - 1]). */
    template <class Mul>
    void check(Mul mul)
    {
        uint32_t k[8] = {0x8D1E46AB, 0x2F3B5C71, 0x9A0C4E13, 0x61D7F0B2, 0x3C95A8E4, 0xE4076D1F, 0x5B2A9C38, 0x7A41C3D6};
        uint32_t wx[8], wy[8], ox[8], oy[8];
        mul(k);
        gfec_GetPoint(wx, wy, R, ec);
        qelct::secret(k, sizeof k);
        mul(k);
        /* nothing derived from k is left in the pools: the point pool, the order engine's and the
         * free elements of the field's */
        const gsModEngine* e = GFP_STATE(gf)->pEngine;
        const gsModEngine* oe = ec->pOrderEngine;
        QEL_CT_EXPECT(qelct::allDefined(gfecPoolBase(ec), 4 * (size_t)GFEC_POOL_POINTS * ec->pointLen));
        QEL_CT_EXPECT(qelct::allDefined(oe->pPool, 4 * (size_t)oe->poolLen * oe->peLen));
        QEL_CT_EXPECT(qelct::allDefined(e->pPool, 4 * (size_t)e->poolLen * e->peLen));
        qelct::release(&R->flags, sizeof R->flags);
        const int finite = gfec_GetPoint(ox, oy, R, ec);
        qelct::release(ox, sizeof ox);
        qelct::release(oy, sizeof oy);
        QEL_CT_EXPECT(finite == 1);
        QEL_CT_EXPECT(memcmp(ox, wx, sizeof ox) == 0 && memcmp(oy, wy, sizeof oy) == 0);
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

QEL_CT_CASE(mul_point)
{
    P256 c;
    c.check([&](const uint32_t* k) { gfec_MulPoint(c.R, c.P, k, 8, c.ec, c.scratch.data()); });
}

/* P moved off the curve: the walk finds it so and masks every addition */
QEL_CT_CASE(mul_point_off_curve)
{
    P256 c;
    c.P->pData[8] ^= 1;
    c.check([&](const uint32_t* k) { gfec_MulPoint(c.R, c.P, k, 8, c.ec, c.scratch.data()); });
}

QEL_CT_CASE(mul_base_point)
{
    P256 c;
    c.check([&](const uint32_t* k) { gfec_MulBasePoint(c.R, k, 8, c.ec, c.scratch.data()); });
}

QEL_CT_CASE(mul_base_point_table)
{
    P256 c;
    c.ec->pBaseTable = gfpec_precom_nistP256r1_fun();
    c.check([&](const uint32_t* k) { gfec_MulBasePoint(c.R, k, 8, c.ec, c.scratch.data()); });
}

/* The export k*P with the scalar's words secret (its length public), then a secret scalar above
 * the order, which it refuses: that refusal is the one verdict it makes public. */
QEL_CT_CASE(mul_point_export)
{
    P256 c;
    int size = 0;
    qelsBigNumGetSize(9, &size);
    std::vector<uint8_t> mem((size_t)size);
    _cpBigNum* N = (_cpBigNum*)mem.data();
    qelsBigNumInit(9, N);
    _cpBigNum* s = BN_STATE(N);
    _cpGFpEC* ctx = (_cpGFpEC*)c.curveMem.data();
    c.check([&](const uint32_t* k) {
        memcpy(s->number, k, 32);
        s->size = 8;
        QEL_CT_EXPECT(qelct::reveal(qelsGFpECMulPoint(c.P, N, c.R, ctx, c.scratch.data())) == qelStsNoErr);
    });
    memcpy(s->number, secp256r1_r, 32);
    s->number[0] += 1;
    qelct::secret(s->number, 32);
    QEL_CT_EXPECT(qelct::reveal(qelsGFpECMulPoint(c.P, N, c.R, ctx, c.scratch.data())) == qelStsBadArgErr);
}

/* The five selectors with the index secret: every entry is read and masked alike. */
QEL_CT_CASE(base_table_selectors)
{
    const cpPrecompBaseTable* tables[] = {gfpec_precom_nistP192r1_fun(), gfpec_precom_nistP224r1_fun(),
                                          gfpec_precom_nistP256r1_fun(), gfpec_precom_nistP384r1_fun(),
                                          gfpec_precom_nistP521r1_fun()};
    const int entryWords[] = {12, 14, 16, 24, 34};
    for (int t = 0; t < 5; t++) {
        uint32_t out[34];
        int32_t idx = 3;
        qelct::secret(&idx, sizeof idx);
        tables[t]->select(out, tables[t]->table, idx);
        qelct::release(out, sizeof out);
        QEL_CT_EXPECT(memcmp(out, tables[t]->table + 2 * entryWords[t], 4 * (size_t)entryWords[t]) == 0);
    }
}

/* The addition of public points branches on equal abscissas: the check must see it. */
QEL_CT_CONTROL(branching_addition)
{
    P256 c;
    std::vector<uint32_t> sum(24);
    qelct::secret(c.P->pData, 4 * 24);
    gfec_point_add(sum.data(), c.P->pData, c.P->pData, c.ec);
    qelct::release(sum.data(), 4 * sum.size());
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
