/* Triple DES in ECB, CBC, CFB, OFB and CTR mode: the argument checks of each export, then the
 * shared mode drivers over the three contexts' cipher record. ECB both ways, CBC and CFB
 * decryption and CTR split their units over a team. */
#include "cipher/cipher_modes.h"
#include "cipher/des.h"

namespace {

enum Mode { kEcbEncrypt, kEcbDecrypt, kCbcEncrypt, kCbcDecrypt, kCfbEncrypt, kCfbDecrypt, kOfb, kCtr };

/* The exports test the same things in three orders: ECB and the parallel decryptions test every
 * pointer before the ids, CBC and CFB encryption and OFB the contexts' pointers, then their
 * ids, then the data pointers, and CTR the lengths before the ids. */
QelStatusCode checkArguments(Mode mode, const uint8_t* pSrc, const uint8_t* pDst, int len, int segSize,
                             int ctrBits, const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2,
                             const QelsDESSpec* pCtx3, const uint8_t* pIV)
{
    const bool hasIV = mode != kEcbEncrypt && mode != kEcbDecrypt;
    const bool keysNull = !pCtx1 || !pCtx2 || !pCtx3;
    const bool dataNull = !pSrc || !pDst || (hasIV && !pIV);
    const bool idsFirst = mode == kCbcEncrypt || mode == kCfbEncrypt || mode == kOfb;
    if (keysNull || (!idsFirst && dataNull))
        return qelStsNullPtrErr;
    const bool idsValid = cpDesCtxValid(cpDesCtxAt(pCtx1)) && cpDesCtxValid(cpDesCtxAt(pCtx2)) &&
                          cpDesCtxValid(cpDesCtxAt(pCtx3));
    if (mode != kCtr && !idsValid)
        return qelStsContextMatchErr;
    if (dataNull)
        return qelStsNullPtrErr;
    if (len < 1)
        return qelStsLengthErr;
    if (mode == kCtr) {
        if (ctrBits < 1 || ctrBits > 8 * DES_BLOCK_SIZE)
            return qelStsCTRSizeErr;
        return idsValid ? qelStsNoErr : qelStsContextMatchErr;
    }
    if (segSize < 1 || segSize > DES_BLOCK_SIZE)
        return mode == kOfb ? qelStsOFBSizeErr : qelStsCFBSizeErr;
    if (len % segSize)
        return qelStsUnderRunErr;
    return qelStsNoErr;
}

/* segSize: the block size (ECB, CBC) or the segment (CFB, OFB). pWritable is the register OFB
 * writes back or CTR's counter block (also passed as pIV for the null check). */
QelStatusCode runMode(Mode mode, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, const QelsDESSpec* pCtx1,
                      const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                      uint8_t* pWritable = nullptr, int ctrBits = 0)
{
    const QelStatusCode sts = checkArguments(mode, pSrc, pDst, len, segSize, ctrBits, pCtx1, pCtx2, pCtx3, pIV);
    if (sts != qelStsNoErr)
        return sts;
    cpTdesKeys enc, dec;
    const cpBlockCipher cipher = cpTdesCipher(&enc, &dec, cpDesCtxAt(pCtx1), cpDesCtxAt(pCtx2), cpDesCtxAt(pCtx3));
    switch (mode) {
    case kEcbEncrypt: cpModeEncryptECB(&cipher, pSrc, pDst, len); break;
    case kEcbDecrypt: cpModeDecryptECB(&cipher, pSrc, pDst, len); break;
    case kCbcEncrypt: cpModeEncryptCBC(&cipher, pSrc, pDst, len, pIV); break;
    case kCbcDecrypt: return cpModeDecryptCBC(&cipher, pSrc, pDst, len, pIV);
    case kCfbEncrypt: cpModeEncryptCFB(&cipher, pSrc, pDst, len, segSize, pIV); break;
    case kCfbDecrypt: return cpModeDecryptCFB(&cipher, pSrc, pDst, len, segSize, pIV);
    case kOfb: cpModeOFB(&cipher, pSrc, pDst, len, segSize, pWritable); break;
    case kCtr: cpModeCTR(&cipher, pSrc, pDst, len, pWritable, ctrBits); break;
    }
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsTDESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int /*padding*/)
{
    return runMode(kEcbEncrypt, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, nullptr);
}

QelStatusCode qelsTDESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int /*padding*/)
{
    return runMode(kEcbDecrypt, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, nullptr);
}

QelStatusCode qelsTDESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int /*padding*/)
{
    return runMode(kCbcEncrypt, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int /*padding*/)
{
    return runMode(kCbcDecrypt, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int /*padding*/)
{
    return runMode(kCfbEncrypt, pSrc, pDst, len, cfbBlkSize, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int /*padding*/)
{
    return runMode(kCfbDecrypt, pSrc, pDst, len, cfbBlkSize, pCtx1, pCtx2, pCtx3, pIV);
}

/* OFB is its own inverse: both exports run it and write the last register back to pIV. */
QelStatusCode qelsTDESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV)
{
    return runMode(kOfb, pSrc, pDst, len, ofbBlkSize, pCtx1, pCtx2, pCtx3, pIV, pIV);
}

QelStatusCode qelsTDESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV)
{
    return runMode(kOfb, pSrc, pDst, len, ofbBlkSize, pCtx1, pCtx2, pCtx3, pIV, pIV);
}

QelStatusCode qelsTDESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize)
{
    return runMode(kCtr, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, pCtrValue, pCtrValue,
                   ctrNumBitSize);
}

QelStatusCode qelsTDESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize)
{
    return qelsTDESEncryptCTR(pSrc, pDst, len, pCtx1, pCtx2, pCtx3, pCtrValue, ctrNumBitSize);
}
