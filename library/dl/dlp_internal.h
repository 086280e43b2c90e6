/* The DL context's record and the helpers its operations share.
 *
 * Layout from the caller's pointer rounded up to 4 (B), each part starting after the full size
 * of the one before (the size its own GetSize reports, alignment slack included) rounded up to
 * 4: the header, the engines over P (two) and over R, the big numbers G (Montgomery form of
 * engine P0), X (plain) and Y (Montgomery form), the prime context, a reserved area of
 * 16 nsP + 63 bytes (counted from the prime context's end, its address that end rounded up to
 * 64), the list of 8 scratch big numbers of bitSizeP + 1 bits and the two window tables, each
 * with 63 bytes of slack: the constant-time exponentiation rounds table 0's address up to 64
 * inside it, the plain one of DSA verification reads both tables at their addresses as they
 * are. */
#ifndef QEL_DL_INTERNAL_H
#define QEL_DL_INTERNAL_H

#include "modular/mod_engine.h"
#include "modular/prime.h"
#include "bignum/bn_state.h"
#include "frame/constant_time_words.h"

#define DLP_ID 0x20444C50u       /* bytes in memory: "PLD " */
#define DLP_IMAGE_ID 0x49444C50u /* the first word of a packed image, "PLDI": no context's id */
#define DLP_POOL 4          /* engine elements: the constant-time binary exponentiation takes 4 */
#define DLP_LIST 8          /* scratch big numbers */
#define DLP_COMPLETE 7      /* flags: P, R and G set */

/* Sixteen fields (64 bytes in the 32-bit build). */
#pragma pack(push, 4)
struct _cpDLP {
    uint32_t id;
    uint32_t flags;      /* bit 0 P, bit 1 R, bit 2 G */
    int32_t bitSizeP;
    int32_t bitSizeR;
    int32_t useWindow;
    gsModEngine* pEngP0;
    gsModEngine* pEngP1; /* the second exponentiation of verification */
    gsModEngine* pEngR;
    _cpBigNum* pGenc;    /* G * 2^(32 modLen) mod P */
    _cpBigNum* pKeyX;
    _cpBigNum* pKeyY;    /* Montgomery form */
    _cpPrime* pPrimeGen;
    uint32_t* pScratch;  /* reserved, 64-aligned */
    BigNumList* pBnList;
    uint32_t* pWinTable0;
    uint32_t* pWinTable1;
};
#pragma pack(pop)

QEL_INLINE _cpDLP* DLP_STATE(_cpDLP* p) { return cpAlignPtr<_cpDLP>(p, 4); }
QEL_INLINE const _cpDLP* DLP_STATE(const _cpDLP* p) { return cpAlignPtr<_cpDLP>(p, 4); }
QEL_INLINE int DLP_NSP(const _cpDLP* c) { return cpWordsOf(c->bitSizeP); }
QEL_INLINE int DLP_NSR(const _cpDLP* c) { return cpWordsOf(c->bitSizeR); }

/* Checks every operation on complete parameters starts with: null, id, flags (of the caller's
 * pointer). */
QEL_INLINE QelStatusCode dlpCheckComplete(const _cpDLP* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const _cpDLP* ctx = DLP_STATE(pCtx);
    if (ctx->id != DLP_ID)
        return qelStsContextMatchErr;
    return ctx->flags == DLP_COMPLETE ? qelStsNoErr : qelStsIncompleteContextErr;
}

/* All ones when every word a secret x's size counts from word n on is zero, so that x fits n
 * words whatever zero words its size counts: read in fixed time. */
QEL_INLINE uint32_t dlpZeroFrom(const _cpBigNum* x, int n)
{
    return x->size > n ? cpCtIsZeroWords(x->number + n, x->size - n) : ~0u;
}

/* A big number argument: null, then its id. */
QEL_INLINE QelStatusCode dlpCheckBN(const _cpBigNum* p)
{
    if (!p)
        return qelStsNullPtrErr;
    return BN_VALID(BN_STATE(p)) ? qelStsNoErr : qelStsContextMatchErr;
}

/* The status of an operation whose callback failed: its own, unless positive (a warning would
 * pass for success). */
QEL_INLINE QelStatusCode dlpCallbackFailure(QelStatusCode sts) { return sts < 0 ? sts : qelStsErr; }

extern "C" {

/* The scratch list from its head: DLP_LIST states of bitSizeP + 1 bits, fresh for each call. */
BigNumList* dlpList(const _cpDLP* ctx);

/* r (modLen words of engine P0, room at least that) = a's value zero-extended, encoded. a has
 * at most modLen words. */
void dlpEncodeP(uint32_t* r, const uint32_t* a, int aLen, const _cpDLP* ctx);
/* bn = the Montgomery form m (modLen words of engine P0) decoded: positive, normalised in fixed
 * time (a shared secret passes here). bn's room is at least modLen. */
void dlpDecodeP(_cpBigNum* bn, const uint32_t* m, const _cpDLP* ctx);

/* y (modLen words, Montgomery form) = base^x for a base in Montgomery form (at most modLen
 * words) and a secret x of at most bitSizeR bits: fixed window over bitSizeR bits and a
 * scrambled table read in constant time (engine and table P0). Takes two scratch big numbers
 * from *list. */
void dlpPowSecret(uint32_t* y, const _cpBigNum* base, const _cpBigNum* x, BigNumList** list, const _cpDLP* ctx);

/* Zeros over every scratch number of the list and every engine's pool, which an operation on a
 * secret (a private key, k, a shared secret) leaves holding values derived from it. */
void dlpWipeScratch(const _cpDLP* ctx);

/* X and Y of the stored pair become 0 (positive, every word of the room zero); G the same with
 * dlpClearG. The pair goes whenever parameters are set or generated, G whenever its flag goes:
 * a context holds no value that its flags do not claim. */
void dlpClearKeyPair(_cpDLP* ctx);
void dlpClearG(_cpDLP* ctx);
/* G = the Montgomery form gm (modLen words of engine P0; may be G's own words): the words above
 * them zero, the size trimmed, positive. */
void dlpSetG(_cpDLP* ctx, const uint32_t* gm);

/* The packed image of a context (ctx at its record, pBuffer rounded up to 4 here, and then
 * either ctx itself or apart from it): the header with the id DLP_IMAGE_ID, so that packed
 * memory is no context to any call but Unpack, and the parts' byte offsets from the record's
 * start in place of their addresses (the window tables' 0 without them); the images of the
 * engines, numbers and prime context at their offsets. The reserved area, the list and the
 * tables are not copied. */
void cpPackDLPCtx(const _cpDLP* ctx, uint8_t* pBuffer);
/* Rebuilds a working context at ctx (the record's address, already rounded) from an image
 * (pBuffer rounded up to 4 here; it may be ctx itself, or apart from it). The image comes from
 * caller bytes and is accepted exactly when this library's calls could have made it:
 * - the header: the image id, sizes Init accepts, the window flag and offsets they give, a
 *   reserved area's offset that some start address gives;
 * - each engine: the bare layout Init makes or set with an odd P of at most nsP words (R of at
 *   most bitSizeR bits) and its own Montgomery constants, recomputed (gsCheckModEngineImage);
 *   the two P engines alike;
 * - the prime context as its unpacker accepts it, for bitSizeP bits, with its number 0;
 * - the flags: a subset of P, R and G, G only with P, P and R only over set engines;
 * - G, X and Y normalised (size trimmed, zero positive, zeros above the size and in the scratch
 *   words); G below P with its flag and 0 without; a key pair only in a complete context, Y
 *   then below P.
 * Anything else gives qelStsContextMatchErr with nothing written. */
QelStatusCode cpUnpackDLPCtx(const uint8_t* pBuffer, _cpDLP* ctx);

/* The checks of the domain parameters of a complete context (pCtx, rounded up to 4 here) that
 * DSA and Diffie-Hellman share, in this order: P odd (else qelDLBaseIsEven), P prime by nTrials
 * rounds (qelDLCompositeBase), R odd (qelDLOrderIsEven), R prime (qelDLCompositeOrder), R
 * dividing P - 1 (qelDLInvalidCofactor), 1 < G < P and G^R = 1 (qelDLInvalidGenerator);
 * qelDLValid when all pass, -1 when the callback failed. The sizes are the schemes' own. */
int DLPValidate(int nTrials, _cpDLP* pCtx, QelRandomBitsFunc rndFunc, void* pRndParam);

/* Sets P into both P engines (pModulus words, bits bits) or R into the R engine. */
QelStatusCode dlpSetEnginesP(_cpDLP* ctx, const uint32_t* p, int bits);
QelStatusCode dlpSetEngineR(_cpDLP* ctx, const uint32_t* r, int bits);

}

#endif
