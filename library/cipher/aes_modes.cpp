/* AES in ECB, CBC, CFB, OFB and CTR mode: the argument checks of each export, then the shared
 * mode drivers over the context's cipher record. ECB both ways, CBC and CFB decryption and CTR
 * split their units over a team. */
#include "cipher/aes_context.h"
#include "cipher/cipher_modes.h"

namespace {

/* The checks of ECB, CBC, CFB and OFB, in their order: iv only where the mode has one, the
 * unit (segment) size against 1 to 16 only where it is an argument. */
QelStatusCode checkArgs(const uint8_t* pSrc, const uint8_t* pDst, int len, int unit, const QelsAESSpec* pCtx,
                        bool hasIV, const uint8_t* pIV, QelStatusCode sizeErr, const cpAesCtx** pAes)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (!pSrc || (hasIV && !pIV) || !pDst)
        return qelStsNullPtrErr;
    if (len <= 0)
        return qelStsLengthErr;
    if (unit < 1 || unit > AES_BLOCK_SIZE)
        return sizeErr;
    if (len % unit)
        return qelStsUnderRunErr;
    *pAes = ctx;
    return qelStsNoErr;
}

QelStatusCode checkBlocks(const uint8_t* pSrc, const uint8_t* pDst, int len, const QelsAESSpec* pCtx, bool hasIV,
                          const uint8_t* pIV, const cpAesCtx** pAes)
{
    return checkArgs(pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, hasIV, pIV, qelStsNoErr, pAes);
}

/* OFB is its own inverse: both exports run this. */
QelStatusCode processOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                         uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, ofbBlkSize, pCtx, true, pIV, qelStsOFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeOFB(&cipher, pSrc, pDst, len, ofbBlkSize, pIV);
    return qelStsNoErr;
}

/* So is CTR; unlike the other modes it tests all four pointers before the context. */
QelStatusCode processCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx, uint8_t* pCtrValue,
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
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkBlocks(pSrc, pDst, len, pCtx, false, nullptr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeEncryptECB(&cipher, pSrc, pDst, len);
    return qelStsNoErr;
}

QelStatusCode qelsAESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkBlocks(pSrc, pDst, len, pCtx, false, nullptr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeDecryptECB(&cipher, pSrc, pDst, len);
    return qelStsNoErr;
}

QelStatusCode qelsAESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkBlocks(pSrc, pDst, len, pCtx, true, pIV, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeEncryptCBC(&cipher, pSrc, pDst, len, pIV);
    return qelStsNoErr;
}

QelStatusCode qelsAESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkBlocks(pSrc, pDst, len, pCtx, true, pIV, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    return cpModeDecryptCBC(&cipher, pSrc, pDst, len, pIV);
}

QelStatusCode qelsAESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, cfbBlkSize, pCtx, true, pIV, qelStsCFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    cpModeEncryptCFB(&cipher, pSrc, pDst, len, cfbBlkSize, pIV);
    return qelStsNoErr;
}

QelStatusCode qelsAESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, cfbBlkSize, pCtx, true, pIV, qelStsCFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    const cpBlockCipher cipher = cpAesCipher(ctx);
    return cpModeDecryptCFB(&cipher, pSrc, pDst, len, cfbBlkSize, pIV);
}

QelStatusCode qelsAESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return processOFB(pSrc, pDst, len, ofbBlkSize, pCtx, pIV);
}

QelStatusCode qelsAESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return processOFB(pSrc, pDst, len, ofbBlkSize, pCtx, pIV);
}

QelStatusCode qelsAESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return processCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}

QelStatusCode qelsAESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return processCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}
