// The SM3 hash functions that take data of a chosen length, in clocks per byte.
#include "layer/lxbench.h"
#include "qelcp/hash.h"
#include "suites/hash_common.h"

namespace {

tbIterator<int> msgLen;
lxVector pDigest(lx8u);
lxVector pSrc(lx8u);
// Shared by the timed expressions below, which can reach only file-scope data; null whenever no
// context is allocated.
void* pState = nullptr;
const int digestLen = 256;

}  // namespace

namespace {

class TimcpSM3 : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override
    {
        m_parms.push_back(&msgLen);
        hashLengthsInit(msgLen, true);
        return true;
    }

    bool initData() override
    {
        if (!hashVectorsCreate(pSrc, msgLen.value(), &pDigest, digestLen))
            return false;
        int size = 0;
        // A warning status still lets the run go on; only a result above TB_RES_WRN stops the
        // set-up.
        if (checkStatus(qelsSM3GetSize(&size), "qelsSM3GetSize") > TB_RES_WRN)
            return false;
        pState = tbMalloc(size, 0, 0, nullptr);
        return checkStatus(qelsSM3Init((_cpSM3Ctx*)pState), "qelsSM3Init") <= TB_RES_WRN;
    }

    void flushData() override
    {
        // Still null if initData returned before its allocation; clearing it afterwards keeps a
        // second flush from freeing the context twice.
        if (pState != nullptr)
            tbFree(pState);
        pState = nullptr;
        pSrc.deleteVector();
        pDigest.deleteVector();
    }

    // Clocks are divided by the message bytes: 8192 clocks over 1024 bytes give 8.
    double getDivisor() override { return (double)msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }
};

}  // namespace

// The context is initialised in initData, outside the timed expression.
LX_TIMING(qelsSM3Update, qelsSM3Update(pSrc.m_p8u, msgLen.value(), (_cpSM3Ctx*)pState))
LX_TIMING(qelsSM3MessageDigest, qelsSM3MessageDigest(pSrc.m_p8u, msgLen.value(), pDigest.m_p8u))
LX_REG(TimcpSM3, qelsSM3Update);
LX_REG(TimcpSM3, qelsSM3MessageDigest);
