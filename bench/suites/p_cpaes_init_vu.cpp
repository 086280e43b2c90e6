// AES key expansion: qelsAESInit for each key size, measured in clocks per call on a
// context that already holds a schedule.
#include "layer/lxbench.h"

#include "qelcp/aes.h"

static lxVector pKey(lx8u);
static tbIterator<int> keyLenBit;
static int keyLen;
static int aesCtxSize;
static void* pAES;

namespace {

class TimAES_INIT : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override
    {
        m_parms.push_back(&keyLenBit);
        keyLenBit.init("keyLen");
        keyLenBit.add(128);
        keyLenBit.add(192);
        keyLenBit.add(256);
        return true;
    }

    bool initData() override
    {
        keyLen = keyLenBit.value() / 8;
        if (!pKey.createVector(keyLen, SET_RANDOM, 0, 255))
            return false;
        if (checkStatus(qelsAESGetSize(&aesCtxSize), tbString("qelsAESGetSize")) > TB_RES_WRN)
            return false;
        pAES = tbMalloc(aesCtxSize, 0, 0, nullptr);
        if (!pAES)
            return false;
        // The measured calls rebuild a context that already holds the schedule of a zero key.
        return checkStatus(qelsAESInit(nullptr, keyLen, (QelsAESSpec*)pAES, aesCtxSize), tbString("qelsAESInit")) <=
               TB_RES_WRN;
    }

    void flushData() override
    {
        pKey.deleteVector();
        if (pAES) {
            tbFree(pAES);
            pAES = nullptr;
        }
    }

    double getDivisor() override { return 1.0; }
    tbString getUnit() override { return tbString(" "); }
};

}  // namespace

LX_TIMING(qelsAESInit, qelsAESInit(pKey.m_p8u, keyLen, (QelsAESSpec*)pAES, aesCtxSize))
LX_REG(TimAES_INIT, qelsAESInit);
