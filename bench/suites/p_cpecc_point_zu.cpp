// Point arithmetic on the standard prime curves: negation, addition, multiplication by a
// scalar and the on-curve check, in clocks per call, one combination per curve of "ECCType".
// The inputs are P = 2R and Q = 4R for a random point R, and a random scalar below the order.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCTypeItr flag;
static int feBitSize;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pQ;
static _cpGFpECPoint* pR;
static _cpBigNum* pK;
static QelECCResult result;

namespace {

class TimcpECCPoint : public cp_eccTest {
public:
    using cp_eccTest::cp_eccTest;

    bool canStart() override
    {
        addCurveParameter(flag);
        return true;
    }

    bool initData() override
    {
        feBitSize = getFeBitSize(flag.value());
        if (!createECC(flag.value(), pECC) || !createPoint(feBitSize, pECC, pP) ||
            !createPoint(feBitSize, pECC, pQ) || !createPoint(feBitSize, pECC, pR))
            return false;
        // P = R + R and Q = P + P: the library doubles when both operands are one point.
        if (getECCMode() == 0 && (!added(pR, pP) || !added(pP, pQ)))
            return false;
        return createScalar(getBNLength(feBitSize), pECC, pK);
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
        bitSizeCell(feBitSize);
        g_cstrm << tbString("bit");
        flag.toCStream(g_cstrm);
    }

private:
    static bool added(_cpGFpECPoint* twice, _cpGFpECPoint* sum)
    {
        return checkStatus(qelsECCPAddPoint(twice, twice, sum, pECC), tbString("qelsECCPAddPoint")) <= TB_RES_WRN;
    }
};

}  // namespace

LX_TIMING(qelsECCPNegativePoint, qelsECCPNegativePoint(pP, pR, pECC))
LX_TIMING(qelsECCPAddPoint, qelsECCPAddPoint(pP, pQ, pR, pECC))
LX_TIMING(qelsECCPMulPointScalar, qelsECCPMulPointScalar(pP, pK, pR, pECC))
LX_TIMING(qelsECCPCheckPoint, qelsECCPCheckPoint(pP, &result, pECC))

LX_REG(TimcpECCPoint, qelsECCPNegativePoint);
LX_REG(TimcpECCPoint, qelsECCPAddPoint);
LX_REG(TimcpECCPoint, qelsECCPMulPointScalar);
LX_REG(TimcpECCPoint, qelsECCPCheckPoint);
