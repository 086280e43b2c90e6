// AES confidentiality modes: encryption and decryption in ECB, CBC, CFB, OFB and CTR, one
// test per function, measured in clocks per byte over in-place, length, key size and the
// mode's own parameter (segment size for CFB/OFB, counter width for CTR, none for ECB/CBC).
// The key schedule is built once per combination, outside the timed calls.
#include "layer/lxbench.h"

#include <limits.h>

#include "qelcp/aes.h"

static cpInplace_Itr inplace;
static tbIterator<int> msgLen;
static tbIterator<int> keyLen;
static tbIterator<int> blockSize;
static tbDefault<int> ctrNumBitSize(0, "", "");
static tbDefault<int> dummy(0, "", "");
static lxVector Src(lx8u), Dst(lx8u);
static lxVector pIV(lx8u);
static lxVector pKey(lx8u);
static lxVector pCtrValue(lx8u);
static uint8_t* pSrc;
static uint8_t* pDst;
static void* pCtx;

class TimAES : public lxcpTest {
public:
    TimAES(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
           tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_blockBits(0)
    {
    }

    bool canStart() override
    {
        m_parms.push_back(&inplace);
        m_parms.push_back(&msgLen);
        m_parms.push_back(&keyLen);
        if (funcName().found("CFB") || funcName().found("OFB"))
            m_parms.push_back(&blockSize);
        else if (funcName().found("CTR"))
            m_parms.push_back(&ctrNumBitSize);
        else
            m_parms.push_back(&dummy);
        dummy.init(0, "", "");
        m_blockBits = 128;
        msgLen.init("length");
        static const int lengths[] = {32, 64, 96, 128, 160, 192, 224, 256, 512, 1024, 2048, 3072, 4096, 8192, 16384, 32768};
        for (int len : lengths)
            msgLen.add(len);
        blockSize.init("blockSize");
        blockSize.add(1);
        blockSize.add(m_blockBits / 16);
        blockSize.add(m_blockBits / 8);
        ctrNumBitSize.init(m_blockBits, "ctrNumBitSize", "");
        keyLen.init("keyBitSize");
        keyLen.add(128);
        keyLen.add(192);
        keyLen.add(256);
        return true;
    }

    // Every length is brought up to a whole number of blocks; a length too close to the int
    // range to be rounded up becomes the largest whole-block int.
    void parmsFromIstrm() override
    {
        lxcpTest::parmsFromIstrm();
        const int unit = m_blockBits / 8;
        const int largest = INT_MAX / unit * unit;
        for (tbList<int>::iterator it = msgLen.begin(); it != msgLen.end(); ++it) {
            const int v = *it;
            const int r = v % unit;
            if (r == 0)
                continue;
            *it = v > largest ? largest : v - r + unit;
        }
    }

    bool initData() override
    {
        const int length = msgLen.value();
        const int keyBytes = keyLen.value() >> 3;
        if (!Src.createVectorExt(length, 0, SET_RANDOM, 0, 0) ||
            !Dst.createVectorExt(length, tbGetVectorShift(), SET_RANDOM, 0, 0) ||
            !pIV.createVector(m_blockBits / 8, SET_RANDOM, 0, 0) ||
            !pKey.createVectorExt(keyBytes, tbGetVectorShift(), SET_RANDOM, 0, 0) ||
            !pCtrValue.createVector(m_blockBits / 8, SET_RANDOM, 0, 0))
            return false;
        pSrc = Src.m_p8u;
        pDst = inplace.value() ? pSrc : Dst.m_p8u;
        int size = 0;
        if (qelsAESGetSize(&size) != 0)
            return false;
        pCtx = tbMalloc(size, 0, 0, nullptr);
        return qelsAESInit(pKey.m_p8u, keyBytes, (QelsAESSpec*)pCtx, size) == 0;
    }

    void flushData() override
    {
        Src.deleteVector();
        Dst.deleteVector();
        pIV.deleteVector();
        pKey.deleteVector();
        pCtrValue.deleteVector();
        if (pCtx) {
            tbFree(pCtx);
            pCtx = nullptr;
        }
    }

    double getDivisor() override { return (double)msgLen.value(); }
    tbString getUnit() override { return tbString("e"); }

    int m_blockBits;
};

#define AES_SPEC ((const QelsAESSpec*)pCtx)
LX_TIMING(qelsAESEncryptECB, qelsAESEncryptECB(pSrc, pDst, msgLen.value(), AES_SPEC))
LX_TIMING(qelsAESDecryptECB, qelsAESDecryptECB(pSrc, pDst, msgLen.value(), AES_SPEC))
LX_TIMING(qelsAESEncryptCBC, qelsAESEncryptCBC(pSrc, pDst, msgLen.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESDecryptCBC, qelsAESDecryptCBC(pSrc, pDst, msgLen.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESEncryptCFB, qelsAESEncryptCFB(pSrc, pDst, msgLen.value(), blockSize.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESDecryptCFB, qelsAESDecryptCFB(pSrc, pDst, msgLen.value(), blockSize.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESEncryptOFB, qelsAESEncryptOFB(pSrc, pDst, msgLen.value(), blockSize.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESDecryptOFB, qelsAESDecryptOFB(pSrc, pDst, msgLen.value(), blockSize.value(), AES_SPEC, pIV.m_p8u))
LX_TIMING(qelsAESEncryptCTR,
          qelsAESEncryptCTR(pSrc, pDst, msgLen.value(), AES_SPEC, pCtrValue.m_p8u, ctrNumBitSize.value()))
LX_TIMING(qelsAESDecryptCTR,
          qelsAESDecryptCTR(pSrc, pDst, msgLen.value(), AES_SPEC, pCtrValue.m_p8u, ctrNumBitSize.value()))
#undef AES_SPEC

LX_REG(TimAES, qelsAESEncryptECB);
LX_REG(TimAES, qelsAESDecryptECB);
LX_REG(TimAES, qelsAESEncryptCBC);
LX_REG(TimAES, qelsAESDecryptCBC);
LX_REG(TimAES, qelsAESEncryptCFB);
LX_REG(TimAES, qelsAESDecryptCFB);
LX_REG(TimAES, qelsAESEncryptOFB);
LX_REG(TimAES, qelsAESDecryptOFB);
LX_REG(TimAES, qelsAESEncryptCTR);
LX_REG(TimAES, qelsAESDecryptCTR);
