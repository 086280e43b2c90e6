// AES-CMAC update over chunks of 16 to 32768 bytes, in clocks per byte. One context per
// combination takes every call's chunk into the same running MAC; it is never finalised and
// its tag is never read. Set-up statuses are tested raw: a refused combination is skipped
// without a message.
#include "layer/lxbench.h"

#include "qelcp/aes_aead.h"
#include "suites/cipher_mode_bench.h"

namespace {

tbIterator<int> msgLen;
tbIterator<int> keyLen;
tbIterator<int> mdLen;  // labels the rows only
int digestLen = 0;
lxVector pSrc(lx8u);
lxVector pKey(lx8u);
void* pCtx = nullptr;

}  // namespace

namespace {

class TimAES_CMAC : public lxcpTest {
public:
    TimAES_CMAC(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat,
                tbString funcName, tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_blockBits(0)
    {
    }

    bool canStart() override
    {
        m_blockBits = 128;
        m_parms.push_back(&msgLen);
        m_parms.push_back(&keyLen);
        m_parms.push_back(&mdLen);
        msgLen.init("length");
        static const int lengths[] = {16, 32, 64, 512, 1024, 2048, 3072, 4096, 8192, 16384, 32768};
        for (int v : lengths)
            msgLen.add(v);
        keyLen.init("keyLen");
        keyLen.add(16);
        keyLen.add(24);
        keyLen.add(32);
        digestLen = 16;
        mdLen.init("mdLen");
        mdLen.add(digestLen);
        return true;
    }

    // Every length is raised to the next whole number of blocks; one too close to the int
    // range for that becomes the largest whole-block int.
    void parmsFromIstrm() override
    {
        lxcpTest::parmsFromIstrm();
        cipherRoundLengths(msgLen, m_blockBits / 8, CIPHER_NEGATIVE_UP);
    }

    bool initData() override
    {
        if (!pSrc.createVectorExt(msgLen.value(), 0, SET_RANDOM, 0, 0) ||
            !pKey.createVectorExt(keyLen.value(), tbGetVectorShift(), SET_RANDOM, 0, 0))
            return false;
        int size = 0;
        if (qelsAES_CMACGetSize(&size) != 0)
            return false;
        pCtx = tbMalloc(size, 0, 0, nullptr);
        return qelsAES_CMACInit(pKey.m_p8u, keyLen.value(), pCtx, size) == 0;
    }

    void flushData() override
    {
        pSrc.deleteVector();
        pKey.deleteVector();
        tbFree(pCtx);
        pCtx = nullptr;
    }

    double getDivisor() override { return (double)msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }

    int m_blockBits;
};

}  // namespace

LX_TIMING(qelsAES_CMACUpdate, qelsAES_CMACUpdate(pSrc.m_p8u, msgLen.value(), pCtx))
LX_REG(TimAES_CMAC, qelsAES_CMACUpdate);
