// Point doubling on the standard prime curves: qelsECCPAddPoint(P, P, R) in clocks per call,
// one combination per curve of "ECCType". P is a random point added to itself, so it comes
// out of a point addition; R receives 2P at every call.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCTypeItr flag;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pR;
static int feBitSize;

namespace {

class TimcpECCdblPoint : public cp_eccTest {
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
        if (!createECC(flag.value(), pECC) || !createPoint(feBitSize, pECC, pP) || !createPoint(feBitSize, pECC, pR))
            return false;
        if (getECCMode() == 0)
            return checkStatus(qelsECCPAddPoint(pR, pR, pP, pECC), tbString("qelsECCPAddPoint")) <= TB_RES_WRN;
        return true;
    }

    void flushData() override
    {
        deleteECC(pECC);
        deletePoint(pP);
        deletePoint(pR);
    }

    void parmsToCstrm() override
    {
        bitSizeCell(feBitSize);
        g_cstrm << tbString("bit");
        flag.toCStream(g_cstrm);
        g_cstrm << tbString("dbl");
    }

    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("feBitSize") << tbString("") << tbString("flag") << tbString("");
    }
};

}  // namespace

LX_TIMING(qelsECCPAddPoint, qelsECCPAddPoint(pP, pP, pR, pECC))

LX_REG(TimcpECCdblPoint, qelsECCPAddPoint);
