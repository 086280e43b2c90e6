// Point comparison on the standard prime curves: qelsECCPComparePoint in clocks per call, one
// combination per curve of "ECCType" and value of "differentComponent" ("X", "Y"), which
// labels the row. The two points come from two independent random keys, so they differ.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCTypeItr flag;
static tbMapIterator<int> diff;
static int feBitSize;
static _cpGFpEC* pECC;
static _cpGFpECPoint* pP;
static _cpGFpECPoint* pQ;
static QelECCResult result;

namespace {

class TimcpECCPointCmp : public cp_eccTest {
public:
    using cp_eccTest::cp_eccTest;

    bool canStart() override
    {
        addCurveParameter(flag);
        m_parms.push_back(&diff);
        cpDifferentComponentInit(diff);
        return true;
    }

    bool initData() override
    {
        feBitSize = getFeBitSize(flag.value());
        return createECC(flag.value(), pECC) && createPoint(feBitSize, pECC, pP) && createPoint(feBitSize, pECC, pQ);
    }

    void flushData() override
    {
        deleteECC(pECC);
        deletePoint(pP);
        deletePoint(pQ);
    }

    void parmsToCstrm() override
    {
        bitSizeCell(feBitSize);
        g_cstrm << tbString("bit");
        flag.toCStream(g_cstrm);
        diff.toCStream(g_cstrm);
    }

    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("feBitSize") << tbString("") << tbString("flag") << tbString("diff");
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

LX_REG(TimcpECCPointCmp, qelsECCPComparePoint);
