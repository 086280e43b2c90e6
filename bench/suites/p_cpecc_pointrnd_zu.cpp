// Point arithmetic on curves of arbitrary parameters: negation, addition, multiplication by a
// scalar and the on-curve check, in clocks per call, one combination per size of "feBitSize"
// on the standard curve of that size set through the library's path for arbitrary curves.
// The inputs are three independent random points and a random scalar below the order; the
// curve is set again before every sample of a repeated measurement.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCBitSizeItr feBitSize;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pQ;
static _cpGFpECPoint* pR;
static _cpBigNum* pK;
static QelECCResult result;

namespace {

class TimcpECCPointRandom : public cp_eccTest {
public:
    using cp_eccTest::cp_eccTest;

    bool canStart() override
    {
        addCurveParameter(feBitSize);
        return true;
    }

    bool initData() override
    {
        const int bits = feBitSize.value();
        return createECC(bits, pECC) && createPoint(bits, pECC, pP) && createPoint(bits, pECC, pQ) &&
               createPoint(bits, pECC, pR) && createScalar(getBNLength(bits), pECC, pK);
    }

    void flushData() override
    {
        deleteECC(pECC);
        deletePoint(pP);
        deletePoint(pQ);
        deletePoint(pR);
        deleteBN(pK);
    }

    void parmsToCstrm() override
    {
        feBitSize.toCStream(g_cstrm);
        g_cstrm << tbString("bit");
        m_samples.toCStream(g_cstrm);
    }

    bool setStatisticData(int) override { return resetECC(feBitSize.value(), pECC); }
};

}  // namespace

LX_TIMING(qelsECCPNegativePoint, qelsECCPNegativePoint(pP, pR, pECC))
LX_TIMING(qelsECCPAddPoint, qelsECCPAddPoint(pP, pQ, pR, pECC))
LX_TIMING(qelsECCPMulPointScalar, qelsECCPMulPointScalar(pP, pK, pR, pECC))
LX_TIMING(qelsECCPCheckPoint, qelsECCPCheckPoint(pP, &result, pECC))

LX_REG(TimcpECCPointRandom, qelsECCPNegativePoint);
LX_REG(TimcpECCPointRandom, qelsECCPAddPoint);
LX_REG(TimcpECCPointRandom, qelsECCPMulPointScalar);
LX_REG(TimcpECCPointRandom, qelsECCPCheckPoint);
