/* SMS4 in ECB, CBC, CFB, OFB and CTR mode: the shared checked entries, the context tested first,
 * then the mode drivers over the context's cipher record, always on the caller's thread. */
#include "cipher/cipher_family.h"

namespace {

const cpModeKind kSms4 = {SMS4_BLOCK_SIZE, cpSms4CipherAt};

/* Every mode tests the context before the data pointers; OFB passes its iv a second time as
 * pNextIV, the register it writes back. */
QelStatusCode runMode(cpModeOp op, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      const QelsSMS4Spec* pCtx, const uint8_t* pIV, uint8_t* pNextIV = nullptr)
{
    return cpModeRunChecked(op, cpIdsBeforeData, &kSms4, pCtx, pSrc, pDst, len, segSize, pIV, pNextIV);
}

/* CTR, its own inverse: the context first, then the three pointers. */
QelStatusCode cpProcessSMS4_ctr(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsSMS4Spec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return cpModeCtrChecked(cpIdsBeforeData, &kSms4, pCtx, pSrc, pDst, len, pCtrValue, ctrNumBitSize);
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
