// Triple DES (three independent DES keys) in ECB, CBC, CFB, CTR and OFB, one test per
// function, measured in clocks per byte over in-place, length, an unnamed placeholder and,
// for CFB, OFB and CTR, the mode's own parameter. Lengths are taken as given. The three key
// contexts come from the system heap and are built once per combination, outside the timed
// calls. ECB, CBC and CFB decryption read the destination buffer and write the source one.
#include <stdlib.h>

#include "layer/lxbench.h"

#include "qelcp/des.h"
#include "suites/cipher_mode_bench.h"

namespace {

// A column placeholder: one value (false), no name, so an empty CSV cell ("-") and nothing in
// the text line.
class cpDummy_Itr : public tbDefault<bool> {
public:
    cpDummy_Itr() : tbDefault<bool>(false, "", "") {}
};

}  // namespace

static cpInplace_Itr inplace;
static tbIterator<int> msgLen;
static tbDefault<int> cfbBlkSize(0, "", "");
static tbDefault<int> ofbBlkSize(0, "", "");
static tbDefault<int> ctrNumBitSize(0, "", "");
static cpDummy_Itr dummyParm;
static lxVector pKey(lx8u), pKey2(lx8u), pKey3(lx8u);
static lxVector Src(lx8u), Dst(lx8u);
static lxVector pIV(lx8u);
static lxVector pCtrValue(lx8u);
static void* pCtx;
static void* pCtx2;
static void* pCtx3;
static uint8_t* pSrc;
static uint8_t* pDst;

// Any failure leaves what was obtained to tdesContextsRelease.
static bool tdesContextsMake(int)
{
    int size = 0;
    if (qelsDESGetSize(&size) != 0)
        return false;
    pCtx = malloc((size_t)size);
    pCtx2 = malloc((size_t)size);
    pCtx3 = malloc((size_t)size);
    return qelsDESInit(pKey.m_p8u, (QelsDESSpec*)pCtx) == 0 && qelsDESInit(pKey2.m_p8u, (QelsDESSpec*)pCtx2) == 0 &&
           qelsDESInit(pKey3.m_p8u, (QelsDESSpec*)pCtx3) == 0;
}

static void tdesContextsRelease()
{
    free(pCtx);
    pCtx = nullptr;
    free(pCtx2);
    pCtx2 = nullptr;
    free(pCtx3);
    pCtx3 = nullptr;
}

// Segments of half a block for CFB and OFB, a counter of one block for CTR.
static void tdesModeParmsInit(const CipherModeBench& b)
{
    cfbBlkSize.init(b.blockBits / 16, "cfbBlkSize", "");
    ofbBlkSize.init(b.blockBits / 16, "ofbBlkSize", "");
    ctrNumBitSize.init(b.blockBits, "ctrNumBitSize", "");
}

static const int tdesLengths[] = {8,   16,   24,   32,   40,   48,   56,    64,    128,
                                  256, 512,  1024, 2048, 3072, 4096, 8192, 16384, 32768};
static const CipherModeParm tdesModeParms[] = {
    {"CFB", &cfbBlkSize}, {"OFB", &ofbBlkSize}, {"CTR", &ctrNumBitSize}};
// The random bytes go to IV, the three keys, counter, source and destination in this order.
static const CipherDataStep tdesMake[] = {
    {CIPHER_DATA_BLOCK, &pIV},       {CIPHER_DATA_KEY, &pKey},    {CIPHER_DATA_KEY, &pKey2},
    {CIPHER_DATA_KEY, &pKey3},       {CIPHER_DATA_BLOCK, &pCtrValue}, {CIPHER_CONTEXTS, nullptr},
    {CIPHER_DATA_LENGTH, &Src},      {CIPHER_DATA_LENGTH, &Dst},
};
static const CipherDataStep tdesRelease[] = {
    {CIPHER_CONTEXTS, nullptr}, {CIPHER_DATA_LENGTH, &Src}, {CIPHER_DATA_LENGTH, &Dst},
    {CIPHER_DATA_BLOCK, &pIV},  {CIPHER_DATA_KEY, &pKey},   {CIPHER_DATA_KEY, &pKey2},
    {CIPHER_DATA_KEY, &pKey3},  {CIPHER_DATA_BLOCK, &pCtrValue},
};

static const CipherModeBench tdesModes = [] {
    CipherModeBench b{};
    b.blockBits = 64;
    b.inplace = &inplace;
    b.msgLen = &msgLen;
    CIPHER_LIST(b.lengths, b.lengthCount, tdesLengths);
    b.fixedKeyBytes = 8;
    b.third = &dummyParm;
    CIPHER_LIST(b.modeParms, b.modeParmCount, tdesModeParms);
    b.modeParmsInit = tdesModeParmsInit;
    CIPHER_LIST(b.make, b.makeCount, tdesMake);
    CIPHER_LIST(b.release, b.releaseCount, tdesRelease);
    b.contextsMake = tdesContextsMake;
    b.contextsRelease = tdesContextsRelease;
    b.src = &Src;
    b.dst = &Dst;
    b.pSrc = &pSrc;
    b.pDst = &pDst;
    return b;
}();

namespace {

class TimTDESMsg : public lxcpTest {
public:
    using lxcpTest::lxcpTest;

    bool canStart() override { return cipherModeCanStart(tdesModes, *this); }
    bool initData() override { return cipherModeInitData(tdesModes); }
    void flushData() override { cipherModeFlushData(tdesModes); }
    double getDivisor() override { return cipherModeDivisor(tdesModes); }
    tbString getUnit() override { return tbString("e"); }
};

}  // namespace

#define TDES_KEYS (const QelsDESSpec*)pCtx, (const QelsDESSpec*)pCtx2, (const QelsDESSpec*)pCtx3
LX_TIMING(qelsTDESEncryptECB, qelsTDESEncryptECB(pSrc, pDst, msgLen.value(), TDES_KEYS, 2))
LX_TIMING(qelsTDESDecryptECB, qelsTDESDecryptECB(pDst, pSrc, msgLen.value(), TDES_KEYS, 2))
LX_TIMING(qelsTDESEncryptCBC, qelsTDESEncryptCBC(pSrc, pDst, msgLen.value(), TDES_KEYS, pIV.m_p8u, 2))
LX_TIMING(qelsTDESDecryptCBC, qelsTDESDecryptCBC(pDst, pSrc, msgLen.value(), TDES_KEYS, pIV.m_p8u, 2))
LX_TIMING(qelsTDESEncryptCFB,
          qelsTDESEncryptCFB(pSrc, pDst, msgLen.value(), cfbBlkSize.value(), TDES_KEYS, pIV.m_p8u, 2))
LX_TIMING(qelsTDESDecryptCFB,
          qelsTDESDecryptCFB(pDst, pSrc, msgLen.value(), cfbBlkSize.value(), TDES_KEYS, pIV.m_p8u, 2))
LX_TIMING(qelsTDESEncryptCTR,
          qelsTDESEncryptCTR(pSrc, pDst, msgLen.value(), TDES_KEYS, pCtrValue.m_p8u, ctrNumBitSize.value()))
LX_TIMING(qelsTDESDecryptCTR,
          qelsTDESDecryptCTR(pSrc, pDst, msgLen.value(), TDES_KEYS, pCtrValue.m_p8u, ctrNumBitSize.value()))
LX_TIMING(qelsTDESEncryptOFB, qelsTDESEncryptOFB(pSrc, pDst, msgLen.value(), ofbBlkSize.value(), TDES_KEYS, pIV.m_p8u))
LX_TIMING(qelsTDESDecryptOFB, qelsTDESDecryptOFB(pSrc, pDst, msgLen.value(), ofbBlkSize.value(), TDES_KEYS, pIV.m_p8u))
#undef TDES_KEYS

LX_REG(TimTDESMsg, qelsTDESEncryptECB);
LX_REG(TimTDESMsg, qelsTDESDecryptECB);
LX_REG(TimTDESMsg, qelsTDESEncryptCBC);
LX_REG(TimTDESMsg, qelsTDESDecryptCBC);
LX_REG(TimTDESMsg, qelsTDESEncryptCFB);
LX_REG(TimTDESMsg, qelsTDESDecryptCFB);
LX_REG(TimTDESMsg, qelsTDESEncryptCTR);
LX_REG(TimTDESMsg, qelsTDESDecryptCTR);
LX_REG(TimTDESMsg, qelsTDESEncryptOFB);
LX_REG(TimTDESMsg, qelsTDESDecryptOFB);
