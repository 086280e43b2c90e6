/* Element exports: size, layout, and the conversions from and to words, big numbers, octet
 * strings, random bits and digests. Values are converted into a pool temporary first, so an
 * element is written only when the whole conversion succeeded. */
#include <string.h>
#include "field/gfp.h"
#include "hash/hash_internal.h"

// The size covers the header and the value words as one block, which is how qelsGFpElementInit
// lays them out; a modLen of 8 adds 32 bytes to the header.
QelStatusCode qelsGFpElementGetSize(const _cpGFp* pGF, int* pSize)
{
    if (!pGF || !pSize)
        return qelStsNullPtrErr;
    const _cpGFp* ctx = GFP_STATE(pGF);
    if (!GFP_VALID(ctx))
        return qelStsContextMatchErr;
    *pSize = (int)sizeof(_cpGFpElement) + 4 * ctx->pEngine->modLen;
    return qelStsNoErr;
}

/* The value words of an element. */
static uint32_t* valueOf(_cpGFpElement* a) { return a->pData; }

/* Sets R from lenA plain words after the export's checks: the words go into a temporary, one
 * root coefficient (rLen words of input) after another, are converted into a second one and
 * reach R only when every coefficient lies below p. */
static QelStatusCode setFromWords(const uint32_t* pA, int lenA, _cpGFpElement* pR, gsModEngine* e)
{
    const int n = e->modLen;
    const int rLen = gfpRootEngine(e)->modLen;
    uint32_t* plain = gsPoolTake(e, 1);
    uint32_t* conv = gsPoolTake(e, 1);
    memset(plain, 0, 4 * (size_t)n);
    // Words that the input does not reach stay zero from the memset, and a null pA gives zero.
    // With n = 16, rLen = 8 and lenA = 10, the first pass copies 8 words to offset 0 and the
    // second copies 2 words to offset 8.
    for (int at = 0, left = pA ? lenA : 0; left > 0 && at < n; at += rLen) {
        const int k = left < rLen ? left : rLen;
        memcpy(plain + at, pA, 4 * (size_t)k);
        pA += k;
        left -= k;
    }
    const bool ok = cpGFpxSet(conv, plain, n, e) != NULL;
    if (ok)
        memcpy(valueOf(pR), conv, 4 * (size_t)n);
    // Gives back both temporaries at once, on success and on failure alike.
    gsPoolRelease(e, 2);
    return ok ? qelStsNoErr : qelStsOutOfRangeErr;
}

QelStatusCode qelsGFpSetElement(const uint32_t* pA, int lenA, _cpGFpElement* pR, _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = gfpCheckIds(pGF, &pR, 1, &e);
    if (sts != qelStsNoErr)
        return sts;
    // A null pA is accepted as long as lenA is not positive, and sets the element to zero.
    if (pA) {
        if (lenA < 0 || lenA > e->modLen32)
            return qelStsSizeErr;
    } else if (lenA > 0) {
        return qelStsNullPtrErr;
    }
    if ((sts = gfpCheckLengths(e, &pR, 1)) != qelStsNoErr)
        return sts;
    return setFromWords(pA, lenA, pR, e);
}

QelStatusCode qelsGFpElementInit(const uint32_t* pA, int lenA, _cpGFpElement* pR, _cpGFp* pGF)
{
    // R is raw memory at this point, so it has no id to check; only the pointers and the field
    // context can be tested.
    if (!pR || !pGF)
        return qelStsNullPtrErr;
    const _cpGFp* ctx = GFP_STATE(pGF);
    if (!GFP_VALID(ctx))
        return qelStsContextMatchErr;
    // Refused before the header is written, because qelsGFpSetElement would let a negative length
    // pass together with a null pA.
    if (lenA < 0)
        return qelStsSizeErr;
    const int n = ctx->pEngine->modLen;
    pR->id = GFPE_ID;
    pR->elemLen = n;
    // The pointer is absolute and leads to the bytes right after the header. A byte copy of the
    // block to another address would still refer to the old words; qelsGFpCpyElement copies values
    // between initialised elements instead.
    pR->pData = (uint32_t*)((uint8_t*)pR + sizeof(_cpGFpElement));
    // If the conversion below fails, R remains an initialised element holding zero, since
    // qelsGFpSetElement writes only on success.
    memset(pR->pData, 0, 4 * (size_t)n);
    return qelsGFpSetElement(pA, lenA, pR, pGF);
}

QelStatusCode qelsGFpSetElementRegular(const _cpBigNum* pBN, _cpGFpElement* pR, _cpGFp* pGF)
{
    if (!pBN)
        return qelStsNullPtrErr;
    const _cpBigNum* bn = BN_STATE(pBN);
    if (!BN_VALID(bn))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(bn))
        return qelStsOutOfRangeErr;
    // The length comes from the number's bit size, not its stored word count, so a 33-bit value is
    // passed as 2 words.
    return qelsGFpSetElement(bn->number, cpWordsOf(BN_BITS(bn)), pR, pGF);
}

QelStatusCode qelsGFpGetElement(const _cpGFpElement* pA, uint32_t* pDataA, int lenA, _cpGFp* pGF)
{
    if (!pDataA)
        return qelStsNullPtrErr;
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, &pA, 1, &e);
    if (sts != qelStsNoErr)
        return sts;
    // The buffer must hold the whole element; there is no partial output. Words beyond modLen32 in
    // a longer buffer are left as they were.
    if (lenA < 1 || lenA < e->modLen32)
        return qelStsSizeErr;
    /* Root coefficients are modLen32 words of the root each, as stored: the words go out as
     * they are decoded. */
    uint32_t* t = gsPoolTake(e, 1);
    cpGFpxGet(t, e->modLen, pA->pData, e);
    memcpy(pDataA, t, 4 * (size_t)e->modLen32);
    gsPoolRelease(e, 1);
    return qelStsNoErr;
}

QelStatusCode qelsGFpCpyElement(const _cpGFpElement* pA, _cpGFpElement* pR, const _cpGFp* pGF)
{
    const _cpGFpElement* el[2] = {pA, pR};
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, el, 2, &e);
    if (sts != qelStsNoErr)
        return sts;
    // The stored form is copied without conversion, and memmove allows R to be the same element as
    // A.
    memmove(pR->pData, pA->pData, 4 * (size_t)e->modLen);
    return qelStsNoErr;
}

QelStatusCode qelsGFpSetElementOctString(const uint8_t* pStr, int strSize, _cpGFpElement* pR, _cpGFp* pGF)
{
    gsModEngine* e;
    QelStatusCode sts = gfpCheckIds(pGF, &pR, 1, &e);
    if (sts != qelStsNoErr)
        return sts;
    if (!pStr && strSize > 0)
        return qelStsNullPtrErr;
    // A null string of size 0 passes the pointer test above and ends here as a size error.
    if (strSize <= 0 || strSize > 4 * e->modLen32)
        return qelStsSizeErr;
    if ((sts = gfpCheckLengths(e, &pR, 1)) != qelStsNoErr)
        return sts;

    /* Each root coefficient takes the prime's byte length; bytes past the last are ignored. */
    gsModEngine* root = gfpRootEngine(e);
    const int rLen = root->modLen;
    // A coefficient's share of the string can be shorter than its words. A 521-bit prime takes 17
    // words, or 68 bytes, but its share is 66 bytes, so the string and conv advance by different
    // steps.
    const int share = gfpPrimeBytes(root);
    uint32_t* conv = gsPoolTake(e, 1);
    memset(conv, 0, 4 * (size_t)e->modLen);
    bool ok = true;
    // The last piece may be shorter than a share, and coefficients the string does not reach stay
    // zero. The loop stops at the first coefficient the root field rejects, and R then keeps its
    // old value.
    for (int at = 0; ok && at < e->modLen && strSize > 0; at += rLen) {
        const int k = strSize < share ? strSize : share;
        ok = cpGFpSetOctString(conv + at, pStr, k, root) != NULL;
        pStr += k;
        strSize -= k;
    }
    if (ok)
        memcpy(pR->pData, conv, 4 * (size_t)e->modLen);
    gsPoolRelease(e, 1);
    return ok ? qelStsNoErr : qelStsOutOfRangeErr;
}

QelStatusCode qelsGFpGetElementOctString(const _cpGFpElement* pA, uint8_t* pStr, int strSize, _cpGFp* pGF)
{
    if (!pStr)
        return qelStsNullPtrErr;
    gsModEngine* e;
    QelStatusCode sts = gfpCheckIds(pGF, &pA, 1, &e);
    if (sts != qelStsNoErr)
        return sts;
    if (strSize <= 0)
        return qelStsSizeErr;
    if ((sts = gfpCheckLengths(e, &pA, 1)) != qelStsNoErr)
        return sts;

    /* The plain coefficients first; nothing is written unless each fits its share. */
    gsModEngine* root = gfpRootEngine(e);
    const int rLen = root->modLen;
    const int share = gfpPrimeBytes(root);
    uint32_t* plain = gsPoolTake(e, 1);
    cpGFpxGet(plain, e->modLen, pA->pData, e);
    bool fits = true;
    // For two coefficients with a 32-byte share and strSize = 40, the first may use 32 bytes and
    // the second only 8, so the second must fit in 64 bits.
    for (int at = 0, left = strSize; at < e->modLen && left > 0; at += rLen, left -= share) {
        const int k = left < share ? left : share;
        fits = fits && cpBitSize_BNU(plain + at, rLen) <= 8 * k;
    }
    if (fits) {
        // Splits the string exactly as the checking loop did; the two must stay in step, or a
        // coefficient would be written with a size it was not checked against.
        for (int at = 0; at < e->modLen && strSize > 0; at += rLen) {
            const int k = strSize < share ? strSize : share;
            cpToOctStr_BNU(pStr, k, plain + at, rLen);
            pStr += k;
            strSize -= k;
        }
    }
    // The decoded value is wiped before its pool slot is released for reuse, also when it did not
    // fit.
    cpCtWipe(plain, 4 * (size_t)e->modLen);
    gsPoolRelease(e, 1);
    return fits ? qelStsNoErr : qelStsSizeErr;
}

QelStatusCode qelsGFpSetElementRandom(_cpGFpElement* pR, _cpGFp* pGF, QelRandomBitsFunc rndFunc, void* pRndParam)
{
    if (!rndFunc)
        return qelStsNullPtrErr;
    gsModEngine* e;
    QelStatusCode sts = gfpCheckElements(pGF, &pR, 1, &e);
    if (sts != qelStsNoErr)
        return sts;
    // A failed draw is reported with the general qelStsErr.
    return cpGFpxRand(pR->pData, e, rndFunc, pRndParam) ? qelStsNoErr : qelStsErr;
}

/* The checks after the algorithm's (a message length, the pointers, the ids, a prime field, the
 * element's length). */
static QelStatusCode hashTargetChecks(const uint8_t* pMsg, int msgLen, _cpGFpElement* pElm, _cpGFp* pGF,
                                      gsModEngine** pE)
{
    if (msgLen < 0)
        return qelStsLengthErr;
    if (msgLen > 0 && !pMsg)
        return qelStsNullPtrErr;
    QelStatusCode sts = gfpCheckIds(pGF, &pElm, 1, pE);
    if (sts != qelStsNoErr)
        return sts;
    // Digests go into prime fields only. The test stands before the length check, so an extension
    // gives qelStsBadArgErr whatever the element's length.
    if (GFP_IS_EXTENSION(*pE))
        return qelStsBadArgErr;
    return gfpCheckLengths(*pE, &pElm, 1);
}

QelStatusCode qelsGFpSetElementHash(const uint8_t* pMsg, int msgLen, _cpGFpElement* pElm, _cpGFp* pGF,
                                    QelHashAlgorithm hashID)
{
    // The value returned here, not hashID itself, selects the hash and indexes cpHashAlgAttr
    // below; zero means the algorithm is not supported.
    const int32_t alg = cpValidHashAlg((int32_t)hashID);
    if (!alg)
        return qelStsNotSupportedModeErr;
    gsModEngine* e;
    QelStatusCode sts = hashTargetChecks(pMsg, msgLen, pElm, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    // The buffer is sized for the largest hash state, and only the first digestBytes bytes go into
    // the conversion.
    uint8_t digest[QEL_HASH_MAX_STATE];
    // Returning here leaves the element unchanged, as it is first written by cpGFpSetDigest.
    if ((sts = qelsHashMessage(pMsg, msgLen, digest, (QelHashAlgorithm)alg)) != qelStsNoErr)
        return sts;
    cpGFpSetDigest(pElm->pData, digest, cpHashAlgAttr[alg].digestBytes, e);
    return qelStsNoErr;
}

// Works like qelsGFpSetElementHash, but takes the hash and its digest length from the caller's
// method record, so there is no algorithm id to validate.
QelStatusCode qelsGFpSetElementHash_rmf(const uint8_t* pMsg, int msgLen, _cpGFpElement* pElm, _cpGFp* pGF,
                                        const _cpHashMethodRecord* pMethod)
{
    if (!pMethod)
        return qelStsNullPtrErr;
    gsModEngine* e;
    QelStatusCode sts = hashTargetChecks(pMsg, msgLen, pElm, pGF, &e);
    if (sts != qelStsNoErr)
        return sts;
    uint8_t digest[QEL_HASH_MAX_STATE];
    if ((sts = qelsHashMessage_rmf(pMsg, msgLen, digest, pMethod)) != qelStsNoErr)
        return sts;
    cpGFpSetDigest(pElm->pData, digest, pMethod->digestBytes, e);
    return qelStsNoErr;
}
