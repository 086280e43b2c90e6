/* RSA key contexts: public (N, e), private type 1 (N, d) and private type 2 (P, Q, dP, dQ, qInv).
 *
 * Layout from the caller's pointer rounded up to 4: the header record, the number areas, then the
 * engines (each with a pool of 2 and the RSA method table), one after the other:
 *   public   header, e (ceil(maxBitsE/32) words), N engine
 *   type 1   header, d (ceil(maxBitsN/32) words), N engine
 *   type 2   header, dP, dQ, qInv (ceil(maxP/32), ceil(maxQ/32), ceil(maxP/32) words),
 *            P engine, Q engine, N engine (maxP + maxQ bits)
 * Number areas are zero above their value. qInv is held in P's Montgomery form. */
#include <string.h>
#include "rsa/rsa_internal.h"
#include "bignum/bnu.h"


/* Byte size of one key engine for a modulus of len words (pool of 2), with alignment slack. */
static void rsaMontExpGetSize(int len, int* pSize)
{
    int size = 0;
    gsModEngineGetSize(32 * len, 2, &size);
    *pSize = size + 4;
}

/* ---- sizes ---- */

static QelStatusCode checkMaxima(int maxBitsN, int maxBitsX)
{
    if (maxBitsN < RSA_MIN_BITS || maxBitsN > RSA_MAX_BITS)
        return qelStsNotSupportedModeErr;
    if (maxBitsX < 1 || maxBitsX > maxBitsN)
        return qelStsBadArgErr;
    return qelStsNoErr;
}

static QelStatusCode checkFactors(int maxP, int maxQ)
{
    if (maxP < 1 || maxQ < 1 || maxP < maxQ)
        return qelStsBadArgErr;
    /* the sum of two positive ints may not fit one */
    const int64_t sum = (int64_t)maxP + maxQ;
    if (sum < RSA_MIN_BITS || sum > RSA_MAX_BITS)
        return qelStsNotSupportedModeErr;
    return qelStsNoErr;
}

namespace {

/* Byte offsets of a key's parts from its record's 4-aligned start, and the size a caller gives:
 * the record, the number areas (zeroed words), then the engines one after the other (each
 * gsModEngineGetSize bytes, pool of 2, RSA methods). The size counts every engine with the 4
 * bytes more of rsaMontExpGetSize and 6 bytes of slack besides (3 of them the start's
 * alignment): the sizes callers have always been told. */
typedef struct {
    int areas, engines;
    int areaWords[3], engineBits[3];
    size_t area[3], engine[3];
    size_t bytes;
} RsaKeyLayout;

}  // namespace

static RsaKeyLayout layoutOf(size_t header, int areas, const int* areaWords, int engines, const int* engineBits)
{
    RsaKeyLayout at;
    at.areas = areas;
    at.engines = engines;
    size_t p = header;
    for (int i = 0; i < areas; i++) {
        at.areaWords[i] = areaWords[i];
        at.area[i] = p;
        p += 4 * (size_t)areaWords[i];
    }
    at.bytes = p + 6;
    for (int i = 0; i < engines; i++) {
        int size = 0;
        rsaMontExpGetSize(cpWordsOf(engineBits[i]), &size);
        at.engineBits[i] = engineBits[i];
        at.engine[i] = p;
        p += (size_t)size - 4;
        at.bytes += (size_t)size;
    }
    return at;
}

static RsaKeyLayout publicLayout(int maxBitsN, int maxBitsE)
{
    const int words[1] = {cpWordsOf(maxBitsE)}, bits[1] = {maxBitsN};
    return layoutOf(sizeof(_cpRSAPublicKeyCtx), 1, words, 1, bits);
}
static RsaKeyLayout type1Layout(int maxBitsN)
{
    const int words[1] = {cpWordsOf(maxBitsN)}, bits[1] = {maxBitsN};
    return layoutOf(sizeof(_cpRSAPrivateKeyCtx), 1, words, 1, bits);
}
/* dP, dQ, qInv; the P, Q and N engines */
static RsaKeyLayout type2Layout(int maxP, int maxQ)
{
    const int words[3] = {cpWordsOf(maxP), cpWordsOf(maxQ), cpWordsOf(maxP)}, bits[3] = {maxP, maxQ, maxP + maxQ};
    return layoutOf(sizeof(_cpRSAPrivateKeyCtx), 3, words, 3, bits);
}

/* Lays the parts out at the record at key: each area zeroed and its slot pointed at it, each
 * engine laid out and its slot pointed at it. The slots are members of a 4-byte packed record. */
static void placeParts(void* key, const RsaKeyLayout& at, uint32_t** areaSlots, gsModEngine** engineSlots)
{
    uint8_t* base = (uint8_t*)key;
    for (int i = 0; i < at.areas; i++) {
        uint32_t* area = (uint32_t*)(base + at.area[i]);
        memcpy(&areaSlots[i], &area, sizeof area);
        memset(area, 0, 4 * (size_t)at.areaWords[i]);
    }
    for (int i = 0; i < at.engines; i++) {
        gsModEngine* e = (gsModEngine*)(base + at.engine[i]);
        memcpy(&engineSlots[i], &e, sizeof e);
        gsModEngineLayout(e, at.engineBits[i], cpWordsOf(at.engineBits[i]), 2, 0, gsModArithRSA());
    }
}

QelStatusCode qelsRSA_GetSizePublicKey(int maxBitsN, int maxBitsE, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkMaxima(maxBitsN, maxBitsE);
    if (sts == qelStsNoErr)
        *pSize = (int)publicLayout(maxBitsN, maxBitsE).bytes;
    return sts;
}

QelStatusCode qelsRSA_GetSizePrivateKeyType1(int maxBitsN, int maxBitsD, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkMaxima(maxBitsN, maxBitsD);
    if (sts == qelStsNoErr)
        *pSize = (int)type1Layout(maxBitsN).bytes;
    return sts;
}

QelStatusCode qelsRSA_GetSizePrivateKeyType2(int maxP, int maxQ, int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkFactors(maxP, maxQ);
    if (sts == qelStsNoErr)
        *pSize = (int)type2Layout(maxP, maxQ).bytes;
    return sts;
}

/* ---- layout ---- */

QelStatusCode qelsRSA_InitPublicKey(int maxBitsN, int maxBitsE, _cpRSAPublicKeyCtx* pKey, int ctxSize)
{
    if (!pKey)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkMaxima(maxBitsN, maxBitsE);
    if (sts != qelStsNoErr)
        return sts;
    const RsaKeyLayout at = publicLayout(maxBitsN, maxBitsE);
    if (!cpCallerBytesHold(ctxSize, at.bytes))
        return qelStsMemAllocErr;
    _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    memset(key, 0, sizeof *key);
    key->id = RSA_PUB_ID;
    key->maxBitsN = maxBitsN;
    key->maxBitsE = maxBitsE;
    placeParts(key, at, &key->pE, &key->pMontN);
    return qelStsNoErr;
}

QelStatusCode qelsRSA_InitPrivateKeyType1(int maxBitsN, int maxBitsD, _cpRSAPrivateKeyCtx* pKey, int ctxSize)
{
    if (!pKey)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkMaxima(maxBitsN, maxBitsD);
    if (sts != qelStsNoErr)
        return sts;
    const RsaKeyLayout at = type1Layout(maxBitsN);
    if (!cpCallerBytesHold(ctxSize, at.bytes))
        return qelStsMemAllocErr;
    _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    memset(key, 0, sizeof *key);
    key->id = RSA_PRV1_ID;
    key->maxBitsN = maxBitsN;
    key->maxBitsD = maxBitsD;
    placeParts(key, at, &key->pD, &key->pMontN);
    return qelStsNoErr;
}

QelStatusCode qelsRSA_InitPrivateKeyType2(int maxP, int maxQ, _cpRSAPrivateKeyCtx* pKey, int ctxSize)
{
    if (!pKey)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkFactors(maxP, maxQ);
    if (sts != qelStsNoErr)
        return sts;
    const RsaKeyLayout at = type2Layout(maxP, maxQ);
    if (!cpCallerBytesHold(ctxSize, at.bytes))
        return qelStsMemAllocErr;
    _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    memset(key, 0, sizeof *key);
    key->id = RSA_PRV2_ID;
    key->bitsP = maxP;
    key->bitsQ = maxQ;
    placeParts(key, at, &key->pDp, &key->pMontP);
    return qelStsNoErr;
}

/* ---- setters ---- */

/* Null, not a big number, zero or negative, above `bits`: the statuses of a setter's operand.
 * Its bit length is found in variable time, over the words of its value (BN_BITS): the setters
 * take the lengths of a key's parts as public, as their checks and the sizes they keep are. */
static QelStatusCode checkOperand(const _cpBigNum* pA, int bits)
{
    if (!pA)
        return qelStsNullPtrErr;
    const _cpBigNum* a = BN_STATE(pA);
    if (!BN_VALID(a))
        return qelStsContextMatchErr;
    if (BN_IS_ZERO(a) || BN_NEGATIVE(a))
        return qelStsOutOfRangeErr;
    if (BN_BITS(a) > bits)
        return qelStsSizeErr;
    return qelStsNoErr;
}

/* The area's words := a's value, which checkOperand found to fit them: the record's words up to
 * the area's count (its size may count zero words past them), zero-extended. */
static void copyArea(uint32_t* area, const _cpBigNum* a, int words)
{
    const int len = a->size < words ? a->size : words;
    memcpy(area, a->number, 4 * (size_t)len);
    memset(area + len, 0, 4 * (size_t)(words - len));
}

/* Modulus and exponent of a public or type 1 key: checks and the settings. */
static QelStatusCode setModulusAndExponent(const _cpBigNum* pN, const _cpBigNum* pX, int maxBitsN, int maxBitsX,
                                           uint32_t* area, int areaWords, gsModEngine* engine,
                                           int32_t* bitsN, int32_t* bitsX)
{
    QelStatusCode sts = checkOperand(pN, maxBitsN);
    if (sts == qelStsNoErr)
        sts = checkOperand(pX, maxBitsX);
    if (sts != qelStsNoErr)
        return sts;
    const _cpBigNum* N = BN_STATE(pN);
    const _cpBigNum* X = BN_STATE(pX);
    if (!(N->number[0] & 1))
        return qelStsBadModulusErr;
    *bitsN = 0;
    *bitsX = 0;
    copyArea(area, X, areaWords);
    gsModEngineInit(engine, N->number, BN_BITS(N), 2, gsModArithRSA());
    *bitsN = BN_BITS(N);
    *bitsX = BN_BITS(X);
    return qelStsNoErr;
}

QelStatusCode qelsRSA_SetPublicKey(const _cpBigNum* pN, const _cpBigNum* pE, _cpRSAPublicKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (key->id != RSA_PUB_ID)
        return qelStsContextMatchErr;
    return setModulusAndExponent(pN, pE, key->maxBitsN, key->maxBitsE, key->pE, cpWordsOf(key->maxBitsE),
                                 key->pMontN, &key->bitsN, &key->bitsE);
}

QelStatusCode qelsRSA_SetPrivateKeyType1(const _cpBigNum* pN, const _cpBigNum* pD, _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID)
        return qelStsContextMatchErr;
    return setModulusAndExponent(pN, pD, key->maxBitsN, key->maxBitsD, key->pD, cpWordsOf(key->maxBitsN),
                                 key->pMontN, &key->bitsN, &key->bitsD);
}

QelStatusCode qelsRSA_SetPrivateKeyType2(const _cpBigNum* pP, const _cpBigNum* pQ, const _cpBigNum* pDp,
                                         const _cpBigNum* pDq, const _cpBigNum* pQinv,
                                         _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    const _cpBigNum* operands[5] = {pP, pQ, pDp, pDq, pQinv};
    const int limits[5] = {key->bitsP, key->bitsQ, key->bitsP, key->bitsQ, key->bitsP};
    for (int i = 0; i < 5; i++) {
        QelStatusCode sts = checkOperand(operands[i], limits[i]);
        if (sts != qelStsNoErr)
            return sts;
    }
    const _cpBigNum* P = BN_STATE(pP);
    const _cpBigNum* Q = BN_STATE(pQ);
    const _cpBigNum* dP = BN_STATE(pDp);
    const _cpBigNum* dQ = BN_STATE(pDq);
    const _cpBigNum* qInv = BN_STATE(pQinv);
    const int bitsP = BN_BITS(P), bitsQ = BN_BITS(Q);
    /* The exponents are processed over the factors' own sizes and qInv is held over P's words:
     * longer values would be cut short. */
    if (BN_BITS(dP) > bitsP || BN_BITS(qInv) > bitsP || BN_BITS(dQ) > bitsQ)
        return qelStsSizeErr;
    if (!(P->number[0] & 1) || !(Q->number[0] & 1))
        return qelStsBadModulusErr;

    key->bitsN = 0;
    key->bitsD = 0;
    gsModEngine* eP = key->pMontP;
    gsModEngine* eN = key->pMontN;
    /* the factors are secret and have exactly these sizes */
    gsModEngineInit_sscm(eP, P->number, bitsP, 2, gsModArithRSA());
    gsModEngineInit_sscm(key->pMontQ, Q->number, bitsQ, 2, gsModArithRSA());
    key->bitsP = bitsP;
    key->bitsQ = bitsQ;
    const int nsP = cpWordsOf(bitsP), nsQ = cpWordsOf(bitsQ);
    copyArea(key->pDp, dP, nsP);
    copyArea(key->pDq, dQ, nsQ);

    /* qInv into P's Montgomery form, through the N engine's memory as a temporary */
    uint32_t* tmp = (uint32_t*)(eN + 1);
    copyArea(tmp, qInv, nsP);
    eP->method->mul(key->pQinv, tmp, eP->pMontR2, eP);

    /* N = P*Q over nsP + nsQ words in the N engine's pool region, then the engine set up from it
     * over ceil((bitsP + bitsQ)/32) words. N is public, but until it leaves here it is made of
     * the secret factors: its engine and its size are found without looking at its value. It
     * has bitsP + bitsQ or one bit less. */
    const int nN = cpWordsOf(bitsP + bitsQ);
    const int top = bitsP + bitsQ - 1;
    uint32_t* product = tmp + 3 * nN;
    cpMulAdc_BNU_school(product, P->number, nsP, Q->number, nsQ);
    gsModEngineInit_sscm(eN, product, bitsP + bitsQ, 2, gsModArithRSA());
    key->bitsN = top + (int)((eN->pModulus[top / 32] >> (top % 32)) & 1);
    return qelStsNoErr;
}

/* ---- getters ---- */

/* The value (len words of src, top zero words dropped unless `exact`) into an output state. */
static QelStatusCode putValue(_cpBigNum* pOut, const uint32_t* src, int len, bool trim, int32_t bitsN)
{
    _cpBigNum* out = BN_STATE(pOut);
    if (!BN_VALID(out))
        return qelStsContextMatchErr;
    if (bitsN < 1)
        return qelStsIncompleteContextErr;
    if (trim)
        len = cpTrimLen_BNU(src, len);
    if (out->room < len)
        return qelStsSizeErr;
    memmove(out->number, src, 4 * (size_t)len);
    memset(out->number + len, 0, 4 * (size_t)(out->room - len));
    out->size = cpTrimLen_BNU(out->number, len);
    out->sign = qelBigNumPositive;
    return qelStsNoErr;
}

/* A modulus output: the engine's words, room for ceil(bits/32) words. */
static QelStatusCode putModulus(_cpBigNum* pOut, const gsModEngine* e, int bits, int32_t bitsN)
{
    _cpBigNum* out = BN_STATE(pOut);
    if (!BN_VALID(out))
        return qelStsContextMatchErr;
    if (bitsN < 1)
        return qelStsIncompleteContextErr;
    if (out->room < cpWordsOf(bits))
        return qelStsSizeErr;
    return putValue(pOut, e->pModulus, cpWordsOf(bits), true, bitsN);
}

QelStatusCode qelsRSA_GetPublicKey(_cpBigNum* pN, _cpBigNum* pE, const _cpRSAPublicKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (key->id != RSA_PUB_ID)
        return qelStsContextMatchErr;
    QelStatusCode sts = qelStsNoErr;
    if (pN)
        sts = putModulus(pN, key->pMontN, key->bitsN, key->bitsN);
    if (sts == qelStsNoErr && pE)
        sts = putValue(pE, key->pE, cpWordsOf(key->bitsE), true, key->bitsN);
    return sts;
}

QelStatusCode qelsRSA_GetPrivateKeyType1(_cpBigNum* pN, _cpBigNum* pD, const _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID)
        return qelStsContextMatchErr;
    QelStatusCode sts = qelStsNoErr;
    if (pN)
        sts = putModulus(pN, key->pMontN, key->bitsN, key->bitsN);
    if (sts == qelStsNoErr && pD)
        sts = putValue(pD, key->pD, cpWordsOf(key->bitsD), true, key->bitsN);
    return sts;
}

QelStatusCode qelsRSA_GetPrivateKeyType2(_cpBigNum* pP, _cpBigNum* pQ, _cpBigNum* pDp, _cpBigNum* pDq,
                                         _cpBigNum* pQinv, const _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    QelStatusCode sts = qelStsNoErr;
    if (pP)
        sts = putModulus(pP, key->pMontP, key->bitsP, key->bitsN);
    if (sts == qelStsNoErr && pQ)
        sts = putModulus(pQ, key->pMontQ, key->bitsQ, key->bitsN);
    if (sts == qelStsNoErr && pDp)
        sts = putValue(pDp, key->pDp, cpWordsOf(key->bitsP), true, key->bitsN);
    if (sts == qelStsNoErr && pDq)
        sts = putValue(pDq, key->pDq, cpWordsOf(key->bitsQ), true, key->bitsN);
    if (sts == qelStsNoErr && pQinv) {
        _cpBigNum* out = BN_STATE(pQinv);
        if (!BN_VALID(out))
            return qelStsContextMatchErr;
        if (key->bitsN < 1)
            return qelStsIncompleteContextErr;
        const int nsP = key->pMontP->modLen;
        if (out->room < nsP)
            return qelStsSizeErr;
        /* decoded straight into the output, which has the room of P's words */
        key->pMontP->method->decode(out->number, key->pQinv, key->pMontP);
        memset(out->number + nsP, 0, 4 * (size_t)(out->room - nsP));
        out->size = cpTrimLen_BNU(out->number, nsP);
        out->sign = qelBigNumPositive;
    }
    return sts;
}
