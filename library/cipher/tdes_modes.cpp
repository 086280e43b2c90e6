/* Triple DES in ECB, CBC, CFB, OFB and CTR mode: the shared checked entries in each export's
 * order over the three contexts, then the mode drivers over their cipher record. ECB both ways,
 * CBC and CFB decryption and CTR split their units over a team. */
#include "cipher/cipher_modes.h"
#include "cipher/des.h"

namespace {

/* The three contexts as the checked entries see them, with room for the key sets the cipher
 * record points to. */
struct Contexts {
    const QelsDESSpec* keyCtx[3];
    cpTdesKeys* enc;
    cpTdesKeys* dec;
};

bool cipherAt(const void* pContexts, cpBlockCipher* pCipher)
{
    const Contexts* c = (const Contexts*)pContexts;
    const cpDesCtx* k1 = cpDesCtxAt(c->keyCtx[0]);
    const cpDesCtx* k2 = cpDesCtxAt(c->keyCtx[1]);
    const cpDesCtx* k3 = cpDesCtxAt(c->keyCtx[2]);
    if (!cpDesCtxValid(k1) || !cpDesCtxValid(k2) || !cpDesCtxValid(k3))
        return false;
    *pCipher = cpTdesCipher(c->enc, c->dec, k1, k2, k3);
    return true;
}

const cpModeKind kTdes = {DES_BLOCK_SIZE, cipherAt};

/* The entries' pContexts: null when a context pointer is. */
const Contexts* ifPresent(const Contexts* pContexts)
{
    return pContexts->keyCtx[0] && pContexts->keyCtx[1] && pContexts->keyCtx[2] ? pContexts : nullptr;
}

/* The exports test the same things in three orders: ECB and the parallel decryptions test every
 * pointer before the ids, CBC and CFB encryption and OFB the contexts' pointers, then their
 * ids, then the data pointers, and CTR (below) the lengths before the ids. segSize: the block
 * size (ECB, CBC) or the segment (CFB, OFB); OFB passes its iv a second time as pNextIV. */
QelStatusCode runMode(cpModeOp op, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                      const uint8_t* pIV = nullptr, uint8_t* pNextIV = nullptr)
{
    const cpIdCheckAt idsAt =
        op == cpOpEncryptCBC || op == cpOpEncryptCFB || op == cpOpOFB ? cpIdsBeforeData : cpIdsAfterPointers;
    cpTdesKeys enc, dec;
    const Contexts contexts = {{pCtx1, pCtx2, pCtx3}, &enc, &dec};
    return cpModeRunChecked(op, idsAt, &kTdes, ifPresent(&contexts), pSrc, pDst, len, segSize, pIV, pNextIV);
}

}  // namespace

QelStatusCode qelsTDESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int /*padding*/)
{
    return runMode(cpOpEncryptECB, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3);
}

QelStatusCode qelsTDESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, int /*padding*/)
{
    return runMode(cpOpDecryptECB, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3);
}

QelStatusCode qelsTDESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int /*padding*/)
{
    return runMode(cpOpEncryptCBC, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, const uint8_t* pIV,
                                 int /*padding*/)
{
    return runMode(cpOpDecryptCBC, pSrc, pDst, len, DES_BLOCK_SIZE, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int /*padding*/)
{
    return runMode(cpOpEncryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx1, pCtx2, pCtx3, pIV);
}

QelStatusCode qelsTDESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 const uint8_t* pIV, int /*padding*/)
{
    return runMode(cpOpDecryptCFB, pSrc, pDst, len, cfbBlkSize, pCtx1, pCtx2, pCtx3, pIV);
}

/* OFB is its own inverse: both exports run it and write the last register back to pIV. */
QelStatusCode qelsTDESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx1, pCtx2, pCtx3, pIV, pIV);
}

QelStatusCode qelsTDESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize,
                                 const QelsDESSpec* pCtx1, const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3,
                                 uint8_t* pIV)
{
    return runMode(cpOpOFB, pSrc, pDst, len, ofbBlkSize, pCtx1, pCtx2, pCtx3, pIV, pIV);
}

QelStatusCode qelsTDESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize)
{
    cpTdesKeys enc, dec;
    const Contexts contexts = {{pCtx1, pCtx2, pCtx3}, &enc, &dec};
    return cpModeCtrChecked(cpIdsLast, &kTdes, ifPresent(&contexts), pSrc, pDst, len, pCtrValue, ctrNumBitSize);
}

QelStatusCode qelsTDESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsDESSpec* pCtx1,
                                 const QelsDESSpec* pCtx2, const QelsDESSpec* pCtx3, uint8_t* pCtrValue,
                                 int ctrNumBitSize)
{
    return qelsTDESEncryptCTR(pSrc, pDst, len, pCtx1, pCtx2, pCtx3, pCtrValue, ctrNumBitSize);
}
