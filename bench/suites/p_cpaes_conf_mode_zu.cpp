// AES confidentiality modes: encryption and decryption in ECB, CBC, CFB, OFB and CTR, one
// test per function, measured in clocks per byte over in-place, length, key size and the
// mode's own parameter (segment size for CFB/OFB, counter width for CTR, none for ECB/CBC).
// The key schedule is built once per combination, outside the timed calls.
#include "layer/lxbench.h"

#include "qelcp/aes.h"
#include "suites/cipher_mode_bench.h"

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

static bool aesContextMake(int keyBytes)
{
    int size = 0;
    if (qelsAESGetSize(&size) != 0)
        return false;
    pCtx = tbMalloc(size, 0, 0, nullptr);
    return qelsAESInit(pKey.m_p8u, keyBytes, (QelsAESSpec*)pCtx, size) == 0;
}

static void aesContextRelease()
{
    if (pCtx) {
        tbFree(pCtx);
        pCtx = nullptr;
    }
}

static const int aesKeyBits[] = {128, 192, 256};
static CipherBlockModeTables aesTables;
static const CipherModeBench aesModes =
    cipherBlockModes({&inplace, &msgLen, &keyLen, &blockSize, &ctrNumBitSize, &dummy, &Src, &Dst, &pIV, &pKey, &pCtrValue,
                      &pSrc, &pDst},
                     aesTables, aesKeyBits, (int)(sizeof aesKeyBits / sizeof aesKeyBits[0]), aesContextMake, aesContextRelease);

class TimAES : public lxcpTest {
public:
    TimAES(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
           tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_blockBits(0)
    {
    }

    bool canStart() override
    {
        m_blockBits = aesModes.blockBits;
        return cipherModeCanStart(aesModes, *this);
    }
    void parmsFromIstrm() override
    {
        lxcpTest::parmsFromIstrm();
        cipherModeRoundLengths(aesModes);
    }
    bool initData() override { return cipherModeInitData(aesModes); }
    void flushData() override { cipherModeFlushData(aesModes); }
    double getDivisor() override { return cipherModeDivisor(aesModes); }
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
