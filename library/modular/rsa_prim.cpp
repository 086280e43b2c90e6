/* RSA primitives: RSAEP with a public key, RSADP with a type 1 key (one exponentiation over the
 * full size of N) or a type 2 key (two half-size exponentiations and the Chinese remainder
 * recombination), and the scratch sizes they need. */
#include <string.h>
#include "modular/rsa_internal.h"
#include "bignum/bnu.h"
#include "frame/constant_time.h"

static int wordsOf(int bits) { return (bits + 31) / 32; }

/* ---- scratch sizes ---- */

static int publicBufferBytes(int bitsN)
{
    const gsMethod_RSA* m = gsRSA_ChooseMethod(bitsN, false);
    return 4 * (4 * wordsOf(bitsN) + 5 + m->bufferWords(bitsN));
}

/* b: bitsN (type 1) or the larger factor size (type 2). The type 2 residues and the
 * recombination lie after the exponentiation's scratch. */
static int privateBufferWords(int b, bool crt)
{
    const gsMethod_RSA* m = gsRSA_ChooseMethod(b, true);
    const int c = crt ? wordsOf(2 * b) : wordsOf(b);
    int words = m->bufferWords(b) + 4 * c + 5;
    if (crt && 6 * c + 6 > words)
        words = 6 * c + 6;
    return words;
}

static int privateBits(const _cpRSAPrivateKeyCtx* key)
{
    return key->id == RSA_PRV1_ID ? key->bitsN : (key->bitsP > key->bitsQ ? key->bitsP : key->bitsQ);
}

QelStatusCode cpRSA_CheckPublicKey(const _cpRSAPublicKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (key->id != RSA_PUB_ID)
        return qelStsContextMatchErr;
    if (key->bitsN <= 0)
        return qelStsIncompleteContextErr;
    return qelStsNoErr;
}

QelStatusCode cpRSA_CheckPrivateKey(const _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID && key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (key->bitsN <= 0)
        return qelStsIncompleteContextErr;
    return qelStsNoErr;
}

void gsRSAprv_cipher_any(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer)
{
    if (key->id == RSA_PRV1_ID)
        gsRSAprv_cipher(Y, X, key, buffer);
    else
        gsRSAprv_cipher_crt(Y, X, key, buffer);
}

int cpRSA_PublicBufferBytes(const _cpRSAPublicKeyCtx* key) { return publicBufferBytes(key->bitsN); }

QelStatusCode qelsRSA_GetBufferSizePublicKey(int* pSize, const _cpRSAPublicKeyCtx* pKey)
{
    QelStatusCode sts = cpRSA_CheckPublicKey(pKey);
    if (sts != qelStsNoErr)
        return sts;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = cpRSA_PublicBufferBytes(key);
    return qelStsNoErr;
}

int cpRSA_PrivateBufferBytes(const _cpRSAPrivateKeyCtx* key)
{
    return 4 * privateBufferWords(privateBits(key), key->id == RSA_PRV2_ID) + 64;
}

QelStatusCode qelsRSA_GetBufferSizePrivateKey(int* pSize, const _cpRSAPrivateKeyCtx* pKey)
{
    if (!pKey)
        return qelStsNullPtrErr;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    if (key->id != RSA_PRV1_ID && key->id != RSA_PRV2_ID)
        return qelStsContextMatchErr;
    if (key->id == RSA_PRV1_ID && key->bitsN <= 0)
        return qelStsIncompleteContextErr;
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = cpRSA_PrivateBufferBytes(key);
    return qelStsNoErr;
}

/* ---- internal ciphers ---- */

/* Significant length (at least 1) of a secret result: every word is looked at. */
static int ctTrimLen(const uint32_t* a, int n)
{
    uint32_t len = 1;
    for (int i = 1; i < n; i++)
        len = cpCtSelect32(cpCtMaskNonZero32(a[i]), (uint32_t)i + 1, len);
    return (int)len;
}

/* The engines' pools hold temporaries of the general-register engines. */
static void wipePool(gsModEngine* e)
{
    cpCtWipe(e->pPool, 4 * (size_t)e->poolLen * (size_t)e->peLen);
}

void gsRSAprv_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer)
{
    const gsMethod_RSA* m = gsRSA_ChooseMethod(key->bitsN, true);
    /* d over the full size of N: its area is zero above d */
    const int n = m->exp(Y->number, X->number, X->size, key->pD, key->bitsN, key->pMontN, buffer);
    Y->size = ctTrimLen(Y->number, n);
    Y->sign = qelBigNumPositive;
    cpCtWipe(buffer, 4 * (size_t)m->bufferWords(key->bitsN));
    wipePool(key->pMontN);
}

/* r (n words) = x mod the engine's modulus, x being X's words. t: max(X's size, n) + 1 words. */
static void reduceInto(uint32_t* r, const _cpBigNum* X, const gsModEngine* e, uint32_t* t)
{
    const int n = e->modLen;
    const int len = X->size > n ? X->size : n;
    memcpy(t, X->number, 4 * (size_t)X->size);
    memset(t + X->size, 0, 4 * (size_t)(len + 1 - X->size));
    cpDiv_BNU32(NULL, NULL, t, len, e->pModulus, n);
    memcpy(r, t, 4 * (size_t)n);
}

void gsRSAprv_cipher_crt(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer)
{
    gsModEngine* eP = key->pMontP;
    gsModEngine* eQ = key->pMontQ;
    const int nsP = eP->modLen, nsQ = eQ->modLen;
    const int b = key->bitsP > key->bitsQ ? key->bitsP : key->bitsQ;
    const int c = wordsOf(2 * b);
    const int expWords = gsRSA_ChooseMethod(b, true)->bufferWords(b);

    /* after the exponentiation's scratch: X's copy for the divisions, then the residues */
    uint32_t* t = buffer + expWords;     /* c + 2 words */
    uint32_t* mP = t + c + 2;            /* nsP words */
    uint32_t* mQ = mP + nsP;             /* nsQ words */
    uint32_t* extra = mQ + nsQ;          /* nsP words */
    const int usedWords = expWords + c + 2 + 2 * nsP + nsQ;

    const gsMethod_RSA* mtQ = gsRSA_ChooseMethod(key->bitsQ, true);
    reduceInto(t, X, eQ, t);
    mtQ->exp(mQ, t, nsQ, key->pDq, key->bitsQ, eQ, buffer);

    const gsMethod_RSA* mtP = gsRSA_ChooseMethod(key->bitsP, true);
    reduceInto(t, X, eP, t);
    mtP->exp(mP, t, nsP, key->pDp, key->bitsP, eP, buffer);

    /* mQ < Q < 2P: one masked subtraction of P gives mQ mod P (in t) */
    memcpy(t, mQ, 4 * (size_t)nsQ);
    memset(t + nsQ, 0, 4 * (size_t)(nsP - nsQ));
    uint32_t borrow = cpSub_BNU(extra, t, eP->pModulus, nsP);
    cpCtSelectWords32(t, cpCtMaskFromBit32(borrow), t, extra, nsP);

    /* h = (mP - mQ) * qInv mod P: the difference, P added back by mask when it borrowed */
    borrow = cpSub_BNU(mP, mP, t, nsP);
    for (int i = 0; i < nsP; i++)
        extra[i] = eP->pModulus[i] & cpCtMaskFromBit32(borrow);
    cpAdd_BNU(mP, mP, extra, nsP);
    eP->method->mul(t, mP, key->pQinv, eP);

    /* Y = h*Q + mQ, below N: no carry leaves the nsP + nsQ words */
    uint32_t* product = buffer;
    cpMulAdc_BNU_school(product, t, nsP, eQ->pModulus, nsQ);
    const uint32_t carry = cpAdd_BNU(Y->number, product, mQ, nsQ);
    cpInc_BNU(Y->number + nsQ, product + nsQ, nsP, carry);
    Y->size = ctTrimLen(Y->number, nsP + nsQ);
    Y->sign = qelBigNumPositive;

    cpCtWipe(buffer, 4 * (size_t)usedWords);
    wipePool(eP);
    wipePool(eQ);
}

/* ---- exported ---- */

/* X's checks, the N engine's modulus: X >= N is refused whatever X's word count. */
static QelStatusCode checkIO(const _cpBigNum* pX, const _cpBigNum* pY, const gsModEngine* eN, int bitsN)
{
    if (!pX)
        return qelStsNullPtrErr;
    const _cpBigNum* X = BN_STATE(pX);
    if (!BN_VALID(X))
        return qelStsContextMatchErr;
    if (BN_NEGATIVE(X))
        return qelStsOutOfRangeErr;
    const int nN = cpTrimLen_BNU(eN->pModulus, eN->modLen);
    if (cpCmp_BNU(X->number, cpTrimLen_BNU(X->number, X->size), eN->pModulus, nN) >= 0)
        return qelStsOutOfRangeErr;
    if (!pY)
        return qelStsNullPtrErr;
    const _cpBigNum* Y = BN_STATE(pY);
    if (!BN_VALID(Y))
        return qelStsContextMatchErr;
    if (Y->room < wordsOf(bitsN))
        return qelStsSizeErr;
    return qelStsNoErr;
}

QelStatusCode qelsRSA_Encrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPublicKeyCtx* pKey, uint8_t* pBuffer)
{
    if (!pKey || !pBuffer)
        return qelStsNullPtrErr;
    QelStatusCode sts = cpRSA_CheckPublicKey(pKey);
    if (sts != qelStsNoErr)
        return sts;
    const _cpRSAPublicKeyCtx* key = RSA_PUB(pKey);
    sts = checkIO(pX, pY, key->pMontN, key->bitsN);
    if (sts != qelStsNoErr)
        return sts;
    gsRSApub_cipher(BN_STATE(pY), BN_STATE(pX), key, cpAlignPtr<uint32_t>(pBuffer, 4));
    return qelStsNoErr;
}

QelStatusCode qelsRSA_Decrypt(const _cpBigNum* pX, _cpBigNum* pY, const _cpRSAPrivateKeyCtx* pKey, uint8_t* pBuffer)
{
    if (!pKey || !pBuffer)
        return qelStsNullPtrErr;
    QelStatusCode sts = cpRSA_CheckPrivateKey(pKey);
    if (sts != qelStsNoErr)
        return sts;
    const _cpRSAPrivateKeyCtx* key = RSA_PRV(pKey);
    sts = checkIO(pX, pY, key->pMontN, key->bitsN);
    if (sts != qelStsNoErr)
        return sts;
    gsRSAprv_cipher_any(BN_STATE(pY), BN_STATE(pX), key, cpAlignPtr<uint32_t>(pBuffer, 4));
    return qelStsNoErr;
}
