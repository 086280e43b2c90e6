// SMS4 confidentiality modes: encryption and decryption in ECB, CBC, CFB, OFB and CTR, one
// test per function, measured in clocks per byte over in-place, length, key size (128 bits;
// the library uses the first 16 key bytes of a longer key) and the mode's own parameter.
// The key schedule is built once per combination, outside the timed calls.
#include "layer/lxbench.h"

#include "qelcp/sms4.h"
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

static bool sms4ContextMake(int keyBytes)
{
    int size = 0;
    if (qelsSMS4GetSize(&size) != 0)
        return false;
    pCtx = tbMalloc(size, 0, 0, nullptr);
    return qelsSMS4Init(pKey.m_p8u, keyBytes, (QelsSMS4Spec*)pCtx, size) == 0;
}

static void sms4ContextRelease()
{
    if (pCtx) {
        tbFree(pCtx);
        pCtx = nullptr;
    }
}

static const int sms4KeyBits[] = {128};
static CipherBlockModeTables sms4Tables;
static const CipherModeBench sms4Modes =
    cipherBlockModes({&inplace, &msgLen, &keyLen, &blockSize, &ctrNumBitSize, &dummy, &Src, &Dst, &pIV, &pKey, &pCtrValue,
                      &pSrc, &pDst},
                     sms4Tables, sms4KeyBits, (int)(sizeof sms4KeyBits / sizeof sms4KeyBits[0]), sms4ContextMake, sms4ContextRelease);

class TimcpSMS4 : public lxcpTest {
public:
    TimcpSMS4(tbFuncCall funcCall, tbFuncInit funcInit, tbFuncLoop funcLoop, tbFuncStat funcStat, tbString funcName,
           tbString srcPath, tbString tag)
        : lxcpTest(funcCall, funcInit, funcLoop, funcStat, funcName, srcPath, tag), m_blockBits(0)
    {
    }

    bool canStart() override
    {
        m_blockBits = sms4Modes.blockBits;
        return cipherModeCanStart(sms4Modes, *this);
    }
    void parmsFromIstrm() override
    {
        lxcpTest::parmsFromIstrm();
        cipherModeRoundLengths(sms4Modes);
    }
    bool initData() override { return cipherModeInitData(sms4Modes); }
    void flushData() override { cipherModeFlushData(sms4Modes); }
    double getDivisor() override { return cipherModeDivisor(sms4Modes); }
    tbString getUnit() override { return tbString("e"); }

    int m_blockBits;
};

#define SMS4_CTX ((const QelsSMS4Spec*)pCtx)
LX_TIMING(qelsSMS4EncryptECB, qelsSMS4EncryptECB(pSrc, pDst, msgLen.value(), SMS4_CTX))
LX_TIMING(qelsSMS4DecryptECB, qelsSMS4DecryptECB(pSrc, pDst, msgLen.value(), SMS4_CTX))
LX_TIMING(qelsSMS4EncryptCBC, qelsSMS4EncryptCBC(pSrc, pDst, msgLen.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4DecryptCBC, qelsSMS4DecryptCBC(pSrc, pDst, msgLen.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4EncryptCFB, qelsSMS4EncryptCFB(pSrc, pDst, msgLen.value(), blockSize.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4DecryptCFB, qelsSMS4DecryptCFB(pSrc, pDst, msgLen.value(), blockSize.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4EncryptOFB, qelsSMS4EncryptOFB(pSrc, pDst, msgLen.value(), blockSize.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4DecryptOFB, qelsSMS4DecryptOFB(pSrc, pDst, msgLen.value(), blockSize.value(), SMS4_CTX, pIV.m_p8u))
LX_TIMING(qelsSMS4EncryptCTR,
          qelsSMS4EncryptCTR(pSrc, pDst, msgLen.value(), SMS4_CTX, pCtrValue.m_p8u, ctrNumBitSize.value()))
LX_TIMING(qelsSMS4DecryptCTR,
          qelsSMS4DecryptCTR(pSrc, pDst, msgLen.value(), SMS4_CTX, pCtrValue.m_p8u, ctrNumBitSize.value()))
#undef SMS4_CTX

LX_REG(TimcpSMS4, qelsSMS4EncryptECB);
LX_REG(TimcpSMS4, qelsSMS4DecryptECB);
LX_REG(TimcpSMS4, qelsSMS4EncryptCBC);
LX_REG(TimcpSMS4, qelsSMS4DecryptCBC);
LX_REG(TimcpSMS4, qelsSMS4EncryptCFB);
LX_REG(TimcpSMS4, qelsSMS4DecryptCFB);
LX_REG(TimcpSMS4, qelsSMS4EncryptOFB);
LX_REG(TimcpSMS4, qelsSMS4DecryptOFB);
LX_REG(TimcpSMS4, qelsSMS4EncryptCTR);
LX_REG(TimcpSMS4, qelsSMS4DecryptCTR);
