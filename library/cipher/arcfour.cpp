/* RC4: the exports and the key schedule, over the build's record (arcfour.h). */
#include <string.h>
#include "cipher/arcfour.h"
#include "frame/constant_time.h"

// Init turns a key into a permutation of 0 to 255 and stores it as the saved bytes, from which
// Reset builds the working state that Encrypt consumes. Calls on one context continue a single
// keystream, so data may be split across them at any point. Each entry point that takes a context
// rounds the caller's pointer up first, and Encrypt, Reset and Pack then refuse a record without
// the id.
#define ARCFOUR_SIZE 256

QEL_INLINE cpArcFourCtx* cpArcFourAt(void* p) { return cpAlignPtr<cpArcFourCtx>(p, ARCFOUR_ALIGN); }
QEL_INLINE const cpArcFourCtx* cpArcFourAt(const void* p) { return cpAlignPtr<cpArcFourCtx>(p, ARCFOUR_ALIGN); }
QEL_INLINE bool cpArcFourValid(const cpArcFourCtx* ctx) { return cpLoad32(ctx) == ARCFOUR_ID; }
QEL_INLINE void cpArcFourSetId(cpArcFourCtx* ctx) { cpStore32(ctx, ARCFOUR_ID); }

static bool isKeyLength(int keyLen) { return keyLen >= 1 && keyLen <= ARCFOUR_SIZE; }

QelStatusCode qelsARCFourGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    /* The record and room to round the caller's pointer up to 4. */
    *pSize = cpArcFourRecordSize() + ARCFOUR_ALIGN - 1;
    return qelStsNoErr;
}

QelStatusCode qelsARCFourInit(const uint8_t* pKey, int keyLen, QelsARCFourState* pCtx)
{
    if (!pCtx || !pKey)
        return qelStsNullPtrErr;
    if (!isKeyLength(keyLen))
        return qelStsLengthErr;
    cpArcFourCtx* ctx = cpArcFourAt(pCtx);
    // The id must be in place before the closing Reset, which tests it.
    cpArcFourSetId(ctx);

    uint8_t* s = cpArcFourSaved(ctx);
    uint8_t expanded[ARCFOUR_SIZE];
    for (int k = 0; k < ARCFOUR_SIZE; k++) {
        s[k] = (uint8_t)k;
        // The key repeats to fill 256 bytes: with keyLen 5, expanded[7] is pKey[2].
        expanded[k] = pKey[k % keyLen];
    }
    unsigned j = 0;
    for (int i = 0; i < ARCFOUR_SIZE; i++) {
        // The mask keeps j inside the table; the loop only swaps entries, so s stays a
        // permutation.
        j = (j + s[i] + expanded[i]) & 0xFF;
        const uint8_t t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
    cpCtWipe(expanded, sizeof expanded);
    return qelsARCFourReset(pCtx);
}

/* Weak: a one-byte key 0x80, or a longer key whose first two bytes add up to 0 modulo 256. */
QelStatusCode qelsARCFourCheckKey(const uint8_t* pKey, int keyLen, int* pIsWeak)
{
    if (!pKey)
        return qelStsNullPtrErr;
    if (!isKeyLength(keyLen))
        return qelStsLengthErr;
    if (!pIsWeak)
        return qelStsNullPtrErr;
    // The length test also keeps pKey[1] from being read for a one-byte key. Bytes 0x01 and 0xFF
    // sum to 0x100, which masks to 0 and reports 1.
    const uint32_t weak = keyLen == 1 ? cpCtMaskEq32(pKey[0], 0x80)
                                      : cpCtMaskZero32((uint32_t)(pKey[0] + pKey[1]) & 0xFF);
    *pIsWeak = (int)(weak & 1);
    return qelStsNoErr;
}

QelStatusCode qelsARCFourEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsARCFourState* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpArcFourCtx* ctx = cpArcFourAt(pCtx);
    if (!cpArcFourValid(ctx))
        return qelStsContextMatchErr;
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    // A length of zero is an error here, not an empty success.
    if (len < 1)
        return qelStsLengthErr;
    ARCFourProcessData(pSrc, pDst, len, ctx);
    return qelStsNoErr;
}

QelStatusCode qelsARCFourDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, QelsARCFourState* pCtx)
{
    // XOR with the same keystream undoes itself. Decrypting on the context that encrypted needs a
    // Reset first, since both advance one state.
    return qelsARCFourEncrypt(pSrc, pDst, len, pCtx);
}

QelStatusCode qelsARCFourReset(QelsARCFourState* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpArcFourCtx* ctx = cpArcFourAt(pCtx);
    if (!cpArcFourValid(ctx))
        return qelStsContextMatchErr;
    // Restarting needs no key, because the saved permutation is untouched by processing.
    cpArcFourRestart(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsARCFourPack(const QelsARCFourState* pCtx, uint8_t* pBuffer)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    const cpArcFourCtx* ctx = cpArcFourAt(pCtx);
    if (!cpArcFourValid(ctx))
        return qelStsContextMatchErr;
    // Copying from the rounded address lets the image be unpacked into a buffer of different
    // alignment.
    memcpy(pBuffer, ctx, (size_t)cpArcFourRecordSize());
    return qelStsNoErr;
}

QelStatusCode qelsARCFourUnpack(const uint8_t* pBuffer, QelsARCFourState* pCtx)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    memcpy(cpArcFourAt(pCtx), pBuffer, (size_t)cpArcFourRecordSize());
    return qelStsNoErr;
}
