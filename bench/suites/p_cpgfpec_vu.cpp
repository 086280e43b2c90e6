// Point operations on curves over the field interface, in clocks per call, on each of the
// fourteen fixed curves: the on-curve and subgroup tests, copy, comparison, negation, addition
// of two distinct points and multiplication by the order less one.
//
// Every row makes its own curve context, three points, a scratch block for one scalar and the
// scalar, and frees them afterwards: P and Q are two random points of the subgroup (drawn from
// the field tests' generator, so a curve's points follow from those of the curves before it)
// held as general projective points, R the result, E = r - 1 for the order r. The measured
// calls write only R or the result code, so each repeats one operation on the same inputs.
#include <initializer_list>

#include "suites/gfp_arith_common.h"
#include "suites/lxcp_gfpec.h"
#include "suites/lxcp_gfpparams.h"

static cpECoGFTypeItr gfec_type;
static _cpGFpEC* pEC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pQ;
static _cpGFpECPoint* pR;
static _cpBigNum* pE;
static uint8_t* workBuffer;
static int cmpResult;  // the finding of the tests and the comparison; never read
static int eBitsize;
static int ordBitsize;

// Significant bits of a number of `count` words, as qelsRef_BN counts them (1 for zero).
static int significantBits(const unsigned int* words, int count)
{
    for (int i = count - 1; i >= 0; --i)
        if (words[i] != 0)
            return 32 * i + 32 - __builtin_clz(words[i]);
    return 1;
}

namespace {

class TimGFpEC : public cpgfpECTest {
public:
    using cpgfpECTest::cpgfpECTest;

    bool canStart() override
    {
        m_parms.push_back(&gfec_type);
        gfec_type.init();
        gfec_type.addAll();
        return true;
    }

    bool initData() override
    {
        const fixECoPrimeType type = gfec_type.value();
        if (!createGFpEC(pEC, type) || !createGFpECPoint(pEC, pR, nullptr, nullptr) ||
            !createGFpECPoint(pEC, pP, nullptr, nullptr) || !createGFpECPoint(pEC, pQ, nullptr, nullptr))
            return false;
        int size = 0;
        if (gfpFailed(qelsGFpECScratchBufferSize(1, pEC, &size), "qelsGFpECScratchBufferSize"))
            return false;
        workBuffer = static_cast<uint8_t*>(tbMalloc(size, 0, 0, nullptr));
        if (workBuffer == nullptr)
            return false;
        for (_cpGFpECPoint* point : {pP, pQ})
            if (gfpFailed(qelsGFpECSetPointRandom(point, pEC, qelsPRNGen, tb_gfpPRNGState, workBuffer),
                          "qelsGFpECSetPointRandom"))
                return false;
        // Adding R, the point at infinity, keeps their values but no longer as points with Z = 1.
        for (_cpGFpECPoint* point : {pP, pQ})
            if (gfpFailed(qelsGFpECAddPoint(point, pR, point, pEC), "qelsGFpECAddPoint"))
                return false;
        const EC_Fq_Params* params = ecParams(type);
        pE = newBN(params->r, params->rLen * 32);
        if (gfpFailed(qelsSub_BN(pE, tb_BNone, pE), "qelsSub_BN") ||
            gfpFailed(qelsRef_BN(nullptr, &eBitsize, nullptr, pE), "qelsRef_BN"))
            return false;
        ordBitsize = significantBits(params->r, params->rLen);
        return true;
    }

    void flushData() override
    {
        tbFree(workBuffer);
        workBuffer = nullptr;
        deleteBN(pE);
        deleteGFpECPoint(pQ);
        deleteGFpECPoint(pP);
        deleteGFpECPoint(pR);
        deleteGFpEC(pEC);
    }

    void parmsToCstrm() override
    {
        gfec_type.toCStream(g_cstrm);
        if (funcName().found("ECMulPoint")) {
            tbString bits("");
            g_cstrm << (bits << eBitsize);
        }
        if (funcName().found("TstPointInSubgroup")) {
            tbString bits("");
            g_cstrm << (bits << ordBitsize);
        }
    }
};

}  // namespace

LX_TIMING(qelsGFpECTstPoint, qelsGFpECTstPoint(pP, &cmpResult, pEC))
LX_TIMING(qelsGFpECTstPointInSubgroup, qelsGFpECTstPointInSubgroup(pP, &cmpResult, pEC, workBuffer))
LX_TIMING(qelsGFpECCpyPoint, qelsGFpECCpyPoint(pP, pR, pEC))
LX_TIMING(qelsGFpECCmpPoint, qelsGFpECCmpPoint(pP, pQ, &cmpResult, pEC))
LX_TIMING(qelsGFpECNegPoint, qelsGFpECNegPoint(pP, pR, pEC))
LX_TIMING(qelsGFpECAddPoint, qelsGFpECAddPoint(pP, pQ, pR, pEC))
LX_TIMING(qelsGFpECMulPoint, qelsGFpECMulPoint(pP, pE, pR, pEC, workBuffer))

GFP_REG_INITIALISER(TimGFpEC, qelsGFpECTstPoint)
GFP_REG_INITIALISER(TimGFpEC, qelsGFpECTstPointInSubgroup)
GFP_REG_INITIALISER(TimGFpEC, qelsGFpECCpyPoint)

static const bool reg_initialisers[] = {regInit_qelsGFpECTstPoint(), regInit_qelsGFpECTstPointInSubgroup(),
                                        regInit_qelsGFpECCpyPoint()};
LX_REG(TimGFpEC, qelsGFpECCmpPoint);
LX_REG(TimGFpEC, qelsGFpECNegPoint);
LX_REG(TimGFpEC, qelsGFpECAddPoint);
LX_REG(TimGFpEC, qelsGFpECMulPoint);
