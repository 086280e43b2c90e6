/* AES in ECB, CBC, CFB, OFB and CTR mode: the shared checked entries in each export's order,
 * then the mode drivers over the context's cipher record. ECB both ways, CBC and CFB
 * decryption and CTR split their units over a team. */
#include "cipher/cipher_family.h"

namespace {

const cpModeKind kAes = {AES_BLOCK_SIZE, cpAesCipherAt};

/* ECB, CBC, CFB and OFB test the context before the data pointers. OFB passes its iv a second
 * time as pNextIV, the register it writes back. */
QelStatusCode runMode(cpModeOp op, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, const QelsAESSpec* pCtx,
                      const uint8_t* pIV, uint8_t* pNextIV = nullptr)
{
    return cpModeRunChecked(op, cpIdsBeforeData, &kAes, pCtx, pSrc, pDst, len, segSize, pIV, pNextIV);
}

/* CTR, its own inverse; unlike the other modes it tests all four pointers before the context. */
QelStatusCode runCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx, uint8_t* pCtrValue,
                     int ctrNumBitSize)
{
    return cpModeCtrChecked(cpIdsAfterPointers, &kAes, pCtx, pSrc, pDst, len, pCtrValue, ctrNumBitSize);
}

}  // namespace

QelStatusCode qelsAESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runMode(cpOpEncryptECB, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsAESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runMode(cpOpDecryptECB, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, nullptr);
}

QelStatusCode qelsAESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(cpOpEncryptCBC, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsAESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(cpOpDecryptCBC, pSrc, pDst, len, AES_BLOCK_SIZE, pCtx, pIV);
}

QelStatusCode qelsAESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(cpOpEncryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

QelStatusCode qelsAESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    return runMode(cpOpDecryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx, pIV);
}

/* OFB is its own inverse: both exports run it and write the last register back to pIV. */
QelStatusCode qelsAESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
}

QelStatusCode qelsAESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx, pIV, pIV);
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
