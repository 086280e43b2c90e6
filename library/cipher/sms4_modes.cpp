/* SMS4 in ECB, CBC, CFB, OFB and CTR mode: the context checks of each export, then the shared
 * checks and mode drivers over the context's cipher record, always on the caller's thread. */
#include "cipher/sms4_context.h"

namespace {

/* ECB, CBC, CFB and OFB; OFB passes its iv a second time as pNextIV, the register it writes back. */
QelStatusCode runMode(cpModeOp op, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      const QelsSMS4Spec* pCtx, const uint8_t* pIV, uint8_t* pNextIV = nullptr)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpSms4Ctx* ctx = cpSms4CtxAt(pCtx);
    if (!cpSms4CtxValid(ctx))
        return qelStsContextMatchErr;
    const cpBlockCipher cipher = cpSms4Cipher(ctx);
    return cpModeRunChecked(op, &cipher, pSrc, pDst, len, segSize, pIV, pNextIV);
}

/* CTR, its own inverse: the context first, then the three pointers. */
QelStatusCode cpProcessSMS4_ctr(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpSms4Ctx* ctx = cpSms4CtxAt(pCtx);
    if (!cpSms4CtxValid(ctx))
        return qelStsContextMatchErr;
    if (!pSrc || !pDst || !pCtrValue)
        return qelStsNullPtrErr;
    const cpBlockCipher cipher = cpSms4Cipher(ctx);
    return cpModeCtrChecked(&cipher, pSrc, pDst, len, pCtrValue, ctrNumBitSize);
}

}  // namespace

QelStatusCode qelsSMS4EncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx)
{
    return runMode(cpOpEncryptECB, pSrc, pDst, len, SMS4_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsSMS4DecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx)
{
    return runMode(cpOpDecryptECB, pSrc, pDst, len, SMS4_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsSMS4EncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 const uint8_t* pIV)
{
    return runMode(cpOpEncryptCBC, pSrc, pDst, len, SMS4_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsSMS4DecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 const uint8_t* pIV)
{
    return runMode(cpOpDecryptCBC, pSrc, pDst, len, SMS4_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsSMS4EncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsSMS4Spec* pCtx, const uint8_t* pIV)
{
    return runMode(cpOpEncryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

QelStatusCode qelsSMS4DecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsSMS4Spec* pCtx, const uint8_t* pIV)
{
    return runMode(cpOpDecryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

QelStatusCode qelsSMS4EncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsSMS4Spec* pCtx, uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
}

QelStatusCode qelsSMS4DecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsSMS4Spec* pCtx, uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
}

QelStatusCode qelsSMS4EncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 uint8_t* pCtrValue, int ctrNumBitSize)
{
    return cpProcessSMS4_ctr(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}

QelStatusCode qelsSMS4DecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                 uint8_t* pCtrValue, int ctrNumBitSize)
{
    return cpProcessSMS4_ctr(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}
