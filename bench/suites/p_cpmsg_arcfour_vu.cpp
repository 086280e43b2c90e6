// RC4 encryption and decryption, one test each, measured in clocks per byte over the message
// length, out of place, with a 256-byte random key. The key schedule is built once per
// length, outside the timed calls; the timed calls continue one key stream.
#include "layer/lxbench.h"

#include "qelcp/arcfour.h"

static tbIterator<int> msgLen;
static lxVector Src(lx8u), Dst(lx8u);
static lxVector Key(lx8u);
static void* pARCF;

namespace {

class TimARCFourMsg : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override
    {
        m_parms.push_back(&msgLen);
        msgLen.init("message_Length");
        for (int len = 32; len <= 16384; len *= 2)
            msgLen.add(len);
        return true;
    }

    // The random bytes go to key, source and destination in this order.
    bool initData() override
    {
        const int length = msgLen.value();
        if (!Key.createVectorExt(256, 0, SET_RANDOM, 0, 0) ||
            !Src.createVectorExt(length, tbGetVectorShift(), SET_RANDOM, 0, 0) ||
            !Dst.createVectorExt(length, 2 * tbGetVectorShift(), SET_RANDOM, 0, 0))
            return false;
        int size = 0;
        if (checkStatus(qelsARCFourGetSize(&size), tbString("qelsARCFourGetSize")) > TB_RES_WRN)
            return false;
        pARCF = tbMalloc(size, 0, 0, nullptr);
        return checkStatus(qelsARCFourInit(Key.m_p8u, 256, (QelsARCFourState*)pARCF), tbString("qelsARCFourInit")) <=
               TB_RES_WRN;
    }

    // The vectors go too: kept until the next initData, the last ones would outlive the
    // block registry at program exit.
    void flushData() override
    {
        tbFree(pARCF);
        pARCF = nullptr;
        Src.deleteVector();
        Dst.deleteVector();
        Key.deleteVector();
    }

    double getDivisor() override { return (double)msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }
    void parmsToCstrm() override { msgLen.toCStream(g_cstrm); }
};

}  // namespace

LX_TIMING(qelsARCFourEncrypt, qelsARCFourEncrypt(Src.m_p8u, Dst.m_p8u, msgLen.value(), (QelsARCFourState*)pARCF))
LX_TIMING(qelsARCFourDecrypt, qelsARCFourDecrypt(Src.m_p8u, Dst.m_p8u, msgLen.value(), (QelsARCFourState*)pARCF))

LX_REG(TimARCFourMsg, qelsARCFourEncrypt);
LX_REG(TimARCFourMsg, qelsARCFourDecrypt);
