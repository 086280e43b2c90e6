/* AES in ECB, CBC, CFB, OFB and CTR mode: the argument checks of each export, then the shared
 * mode drivers over the context's cipher record. ECB both ways, CBC and CFB decryption and CTR
 * split their units over a team. */
#include "cipher/aes_context.h"
#include "cipher/cipher_modes.h"

namespace {

enum Mode { kEcbEncrypt, kEcbDecrypt, kCbcEncrypt, kCbcDecrypt, kCfbEncrypt, kCfbDecrypt, kOfb };

/* ECB, CBC, CFB and OFB: the checks in their order (iv only where the mode has one, the
 * segment size only where it is an argument), then the mode over the context's cipher. OFB
 * passes its iv a second time as pNextIV, the register it writes back. */
QelStatusCode runMode(Mode mode, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, const QelsAESSpec* pCtx,
                      const uint8_t* pIV, uint8_t* pNextIV = nullptr)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (!pSrc || (mode >= kCbcEncrypt && !pIV) || !pDst)
        return qelStsNullPtrErr;
    if (len <= 0)
        return qelStsLengthErr;
    if (segSize < 1 || segSize > AES_BLOCK_SIZE)
        return mode == kOfb ? qelStsOFBSizeErr : qelStsCFBSizeErr;
    if (len % segSize)
        return qelStsUnderRunErr;

    const cpBlockCipher cipher = cpAesCipher(ctx);
    switch (mode) {
    case kEcbEncrypt: cpModeEncryptECB(&cipher, pSrc, pDst, len); break;
    case kEcbDecrypt: cpModeDecryptECB(&cipher, pSrc, pDst, len); break;
    case kCbcEncrypt: cpModeEncryptCBC(&cipher, pSrc, pDst, len, pIV); break;
    case kCbcDecrypt: return cpModeDecryptCBC(&cipher, pSrc, pDst, len, pIV);
    case kCfbEncrypt: cpModeEncryptCFB(&cipher, pSrc, pDst, len, segSize, pIV); break;
    case kCfbDecrypt: return cpModeDecryptCFB(&cipher, pSrc, pDst, len, segSize, pIV);
    case kOfb: cpModeOFB(&cipher, pSrc, pDst, len, segSize, pNextIV); break;
    }
    return qelStsNoErr;
}

/* CTR, its own inverse; unlike the other modes it tests all four pointers before the context. */
QelStatusCode runCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx, uint8_t* pCtrValue,
                     int ctrNumBitSize)
{
    if (!pSrc || !pDst || !pCtx || !pCtrValue)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (len <= 0)
        return qelStsLengthErr;
    if (ctrNumBitSize < 1 || ctrNumBitSize > 128)
        return qelStsCTRSizeErr;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeCTR(&cipher, pSrc, pDst, len, pCtrValue, ctrNumBitSize);
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsAESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runMode(kEcbEncrypt, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsAESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runMode(kEcbDecrypt, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsAESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(kCbcEncrypt, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsAESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(kCbcDecrypt, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsAESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(kCfbEncrypt, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

QelStatusCode qelsAESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(kCfbDecrypt, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

/* OFB is its own inverse: both exports run it and write the last register back to pIV. */
QelStatusCode qelsAESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return runMode(kOfb, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
}

QelStatusCode qelsAESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return runMode(kOfb, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
}

QelStatusCode qelsAESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return runCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}

QelStatusCode qelsAESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return runCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}
