// Point comparison on curves of arbitrary parameters: qelsECCPComparePoint in clocks per call,
// one combination per size of "feBitSize" and value of "differentComponent" ("X", "Y"), which
// labels the row, on the standard curve of that size set through the library's path for
// arbitrary curves. The two points come from two independent random keys, so they differ.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCBitSizeItr feBitSize;
static tbMapIterator<int> diff;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pQ;
static QelECCResult result;

namespace {

class TimcpECCPointCmpRandom : public cp_eccTest {
public:
    using cp_eccTest::cp_eccTest;

    bool canStart() override
    {
        addCurveParameter(feBitSize);
        m_parms.push_back(&diff);
        cpDifferentComponentInit(diff);
        return true;
    }

    bool initData() override
    {
        const int bits = feBitSize.value();
        return createECC(bits, pECC) && createPoint(bits, pECC, pP) && createPoint(bits, pECC, pQ);
    }

    void flushData() override
    {
        deleteECC(pECC);
        deletePoint(pP);
        deletePoint(pQ);
    }

    void parmsToCstrm() override
    {
        feBitSize.toCStream(g_cstrm);
        g_cstrm << tbString("bit");
        m_samples.toCStream(g_cstrm);
        diff.toCStream(g_cstrm);
    }

    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("feBitSize") << tbString("") << tbString("sampleItr") << tbString("diff");
    }

    // Two points that differ only in the component "differentComponent" names; not used by
    // initData, whose points are independent.
    bool setPoints(int words, _cpGFpECPoint* p1, _cpGFpECPoint* p2, _cpGFpEC* ecc)
    {
        return setPointPair(words, p1, p2, ecc, diff.value());
    }
};

}  // namespace

LX_TIMING(qelsECCPComparePoint, qelsECCPComparePoint(pP, pQ, &result, pECC))

LX_REG(TimcpECCPointCmpRandom, qelsECCPComparePoint);
