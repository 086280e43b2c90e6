// Point doubling on curves of arbitrary parameters: qelsECCPAddPoint(P, P, R) in clocks per
// call, one combination per size of "feBitSize", on the standard curve of that size set
// through the library's path for arbitrary curves. P is a random point in affine form; the
// curve is set again before every sample of a repeated measurement.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCBitSizeItr feBitSize;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pR;

namespace {

class TimcpECCdblPointRandom : public cp_eccTest {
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
        return createECC(bits, pECC) && createPoint(bits, pECC, pP) && createPoint(bits, pECC, pR);
    }

    void flushData() override
    {
        deleteECC(pECC);
        deletePoint(pP);
        deletePoint(pR);
    }

    bool setStatisticData(int) override { return resetECC(feBitSize.value(), pECC); }

    void parmsToCstrm() override
    {
        feBitSize.toCStream(g_cstrm);
        g_cstrm << tbString("bit");
        m_samples.toCStream(g_cstrm);
        g_cstrm << tbString("dbl");
    }

    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("feBitSize") << tbString("") << tbString("samples") << tbString("");
    }
};

}  // namespace

LX_TIMING(qelsECCPAddPoint, qelsECCPAddPoint(pP, pP, pR, pECC))

LX_REG(TimcpECCdblPointRandom, qelsECCPAddPoint);
