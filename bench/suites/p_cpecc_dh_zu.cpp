// Diffie-Hellman on the 13 standard prime curves: the plain shared secret and the one with the
// cofactor, in clocks per call, one combination per curve of "ECCType". Two operand sets, each
// a private number of the order's words (not reduced: the functions take any positive number)
// and an unrelated random point; successive calls alternate between them through `idx`, which
// flips before each call of the loop function (outside its interval), after each call of a
// batch (inside it, the overhead loop holding one flip per call) and in the init function the
// engine runs before each single call it times itself.
#include "layer/lxbench.h"
#include "suites/lxcp_ecc.h"

#include "foundation/tb_cstream.h"

static cpECCTypeItr flag;
static int idx;
static _cpGFpEC* pECC;
static _cpBigNum* pShare;
static _cpGFpECPoint* pPublicB[2];
static _cpBigNum* pPrivateA[2];
static int feBitSize;

namespace {

class TimcpECCDH : public cp_eccTest {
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
        if (!createECC(flag.value(), pECC))
            return false;
        const int n = getBNLength(getOrderBitSize(pECC));
        for (int i = 0; i < 2; ++i)
            if (!createPoint(feBitSize, pECC, pPublicB[i]) || !createBN(n, pPrivateA[i]))
                return false;
        if (!createBN(n, pShare))
            return false;
        idx = 0;
        return true;
    }

    void flushData() override
    {
        deleteECC(pECC);
        for (int i = 0; i < 2; ++i) {
            deletePoint(pPublicB[i]);
            deleteBN(pPrivateA[i]);
        }
        deleteBN(pShare);
    }

    void parmsToCstrm() override
    {
        bitSizeCell(feBitSize);
        g_cstrm << tbString("bit");
        flag.toCStream(g_cstrm);
    }

    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("feBitSize") << tbString("") << tbString("flag");
    }
};

}  // namespace

LX_TIMING_I(qelsECCPSharedSecretDH, idx = (idx + 1) & 1,
            qelsECCPSharedSecretDH(pPrivateA[idx], pPublicB[idx], pShare, pECC))
LX_TIMING_I(qelsECCPSharedSecretDHC, idx = (idx + 1) & 1,
            qelsECCPSharedSecretDHC(pPrivateA[idx], pPublicB[idx], pShare, pECC))

LX_REG_I(TimcpECCDH, qelsECCPSharedSecretDH);
LX_REG_I(TimcpECCDH, qelsECCPSharedSecretDHC);
