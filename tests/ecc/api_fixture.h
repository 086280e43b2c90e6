/* Helpers of the tests of the curve exports: point records and scratch laid out through the
 * exports, contexts made by the standard initialisers, and the table of those initialisers. */
#ifndef QEL_TEST_ECC_API_FIXTURE_H
#define QEL_TEST_ECC_API_FIXTURE_H

#include "ecc_fixture.h"
#include "ecc/std_curves.h"

namespace ecctest {

/* The scratch of one scalar (or `scalars`) for a context. */
inline std::vector<uint8_t> scratchFor(_cpGFpEC* ctx, int scalars = 1)
{
    int size = 0;
    EXPECT_EQ(qelsGFpECScratchBufferSize(scalars, ctx, &size), qelStsNoErr);
    return std::vector<uint8_t>((size_t)size, 0xA5);
}

/* A point record sized and laid out by the exports, at infinity. */
class ApiPoint {
public:
    explicit ApiPoint(_cpGFpEC* ctx)
    {
        int size = 0;
        EXPECT_EQ(qelsGFpECPointGetSize(ctx, &size), qelStsNoErr);
        mem_.assign((size_t)size, 0x5A);
        EXPECT_EQ(qelsGFpECPointInit(nullptr, nullptr, ptr(), ctx), qelStsNoErr);
    }
    _cpGFpECPoint* ptr() { return (_cpGFpECPoint*)mem_.data(); }
    operator _cpGFpECPoint*() { return ptr(); }
    _cpGFpECPoint* operator->() { return ptr(); }
    std::vector<uint8_t>& bytes() { return mem_; }
    int n() { return ptr()->elemLen; }
    uint32_t* Z() { return ptr()->pData + 2 * n(); }
    std::string raw() { return H(ptr()->pData, 3 * n()); }

private:
    std::vector<uint8_t> mem_;
};

/* The affine coordinates of a point as plain hex (big numbers through the export); "0 0" at
 * infinity. */
inline std::string affineHex(_cpGFpECPoint* p, _cpGFpEC* ctx)
{
    const int words = ECP_STATE(ctx)->pGF->pEngine->modLen + 1;
    bntest::BigNum x(words), y(words);
    EXPECT_EQ(qelsGFpECGetPointRegular(p, x.ptr(), y.ptr(), ctx), qelStsNoErr);
    return x.hex() + " " + y.hex();
}

/* The finding of the point test. */
inline int verdictOf(_cpGFpECPoint* p, _cpGFpEC* ctx)
{
    int r = -1;
    EXPECT_EQ(qelsGFpECTstPoint(p, &r, ctx), qelStsNoErr);
    return r;
}

/* A standard initialiser with the name of its parameter set and its binder (or null). */
struct StdInit {
    const char* curve;
    QelStatusCode (*init)(const _cpGFp*, _cpGFpEC*);
    QelStatusCode (*bind)(_cpGFpEC*);
    int row;
};

inline const std::vector<StdInit>& stdInits()
{
    static const std::vector<StdInit> all = {
        {"secp128r1", qelsGFpECInitStd128r1, nullptr, gfecStd128r1},
        {"secp128r2", qelsGFpECInitStd128r2, nullptr, gfecStd128r2},
        {"secp192r1", qelsGFpECInitStd192r1, qelsGFpECBindGxyTblStd192r1, gfecStd192r1},
        {"secp224r1", qelsGFpECInitStd224r1, qelsGFpECBindGxyTblStd224r1, gfecStd224r1},
        {"secp256r1", qelsGFpECInitStd256r1, qelsGFpECBindGxyTblStd256r1, gfecStd256r1},
        {"secp384r1", qelsGFpECInitStd384r1, qelsGFpECBindGxyTblStd384r1, gfecStd384r1},
        {"secp521r1", qelsGFpECInitStd521r1, qelsGFpECBindGxyTblStd521r1, gfecStd521r1},
        {"tpmSM2_p256", qelsGFpECInitStdSM2, qelsGFpECBindGxyTblStdSM2, gfecStdSM2},
        {"tpmBN_p256p", qelsGFpECInitStdBN256, nullptr, gfecStdBN256},
    };
    return all;
}

inline const StdInit& stdInit(const std::string& curve)
{
    for (const StdInit& s : stdInits())
        if (curve == s.curve)
            return s;
    ADD_FAILURE() << "no initialiser for " << curve;
    return stdInits()[0];
}

/* k*P through the export (k plain hex). */
inline void mulPoint(_cpGFpECPoint* r, _cpGFpECPoint* p, const std::string& k, _cpGFpEC* ctx)
{
    std::vector<uint8_t> scratch = scratchFor(ctx);
    auto n = CurveWithG::bn(k);
    ASSERT_EQ(qelsGFpECMulPoint(p, n->ptr(), r, ctx, scratch.data()), qelStsNoErr) << k;
}

/* The point G of a context with a subgroup. */
inline void basePoint(ApiPoint& g, _cpGFpEC* ctx)
{
    _cpGFpEC* ec = ECP_STATE(ctx);
    g->flags = gfec_SetPoint(g->pData, ec->pG, ec->pG + g.n(), ec) ? 3 : 0;
}

}  // namespace ecctest

#endif
