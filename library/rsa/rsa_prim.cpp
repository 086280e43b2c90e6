/* RSA primitives: RSAEP with a public key, RSADP with a type 1 key (one exponentiation over the
 * full size of N) or a type 2 key (two half-size exponentiations and the Chinese remainder
 * recombination), and the scratch sizes they need. */
#include <string.h>
#include "rsa/rsa_internal.h"
#include "bignum/bnu.h"
#include "frame/constant_time_words.h"


/* ---- scratch sizes ----
 *
 * The sizes below are in words from the buffer rounded up to 4, except the two that end in
 * Bytes: those give the byte counts callers are told, which absorb the up to 3 bytes lost to
 * that rounding. The exponentiation records' bufferWords (their own alignment of tables and
 * vectors included) grows with the modulus size across the switch from the general-register to
 * the SSE2 engines and across every change of window width (tests/rsa checks each size), so the
 * words of a size also cover every smaller modulus: the smaller factor of a type 2 key, a key
 * set later into a type 2 context laid out for larger factors.
 *
 * Every scheme lays its number (nsN + 2 words, rsa_scheme.h) first and gives the cipher the
 * words after it. The encoded message and the mask a scheme keeps besides (2k bytes at most,
 * from the number's words or from the words after them) lie in words the sizes count already:
 * the public exponentiation's scratch has at least nsN words, and a private key's words after
 * the number at least 2 * nsN. */

static int expWords(int bits, bool isPrivate) { return gsRSA_ChooseMethod(bits, isPrivate)->bufferWords(bits); }

/* Bytes of the public key's operations: 4 * nsN + 5 words are the scheme's number (nsN + 2)
 * and 3 * nsN + 3 words that no call uses, which also take the rounding of the buffer's start;
 * then the public exponentiation's scratch. */
static int publicBufferBytes(int bitsN) { return 4 * (4 * cpWordsOf(bitsN) + 5 + expWords(bitsN, false)); }

/* The private operation with the scheme's number before it: b is bitsN (type 1) or the larger
 * factor size (type 2), c the words of b bits (type 1) or of 2b bits (type 2). The
 * exponentiation's scratch and 4c + 5 words, which hold
 *  - type 1: the scheme's number (c + 2 words); 3c + 3 words no call uses;
 *  - type 2: the scheme's number (nsN + 2 <= c + 2) and, after the exponentiation's scratch,
 *    what gsRSAprv_cipher_crt keeps there: the reductions' scratch (c + 2), the reduced value
 *    (ceil(b/32)) and the residues mod P and Q (nsP + nsQ), together at most 2c + 4 +
 *    3 * ceil(b/32) <= 4c + 5 (h * Q is formed at the start of the exponentiation's scratch).
 * A type 2 key is given 6c + 6 words when that is larger, which it never is: the private
 * records' scratch has at least 2c + 1 words for every size. */
static int cipherWords(int b, bool crt)
{
    const int c = crt ? cpWordsOf(2 * b) : cpWordsOf(b);
    int words = expWords(b, true) + 4 * c + 5;
    if (crt && 6 * c + 6 > words)
        words = 6 * c + 6;
    return words;
}

/* The check of a signature with the public key, over N of bitsN bits: the number signed, the
 * check's two numbers (each of N's words + 2) and the public exponentiation over N, whose engine
 * may be of the other family than the private key's (type 2 factors below 256 bits, N of 256
 * bits or more). */
static int signCheckWords(int bitsN) { return 3 * (cpWordsOf(bitsN) + 2) + expWords(bitsN, false); }

/* The larger of the words of every operation that takes the private key's scratch. A type 1
 * key counts with the N set now. A type 2 key counts with its largest N (bitsP + bitsQ bits),
 * its generation and its validation; its bitsP and bitsQ are Init's maxima until a key is set,
 * then the set factors' sizes, the most that the context takes from then on. */
static int privateBufferWords(const _cpRSAPrivateKeyCtx* key)
{
    if (key->id == RSA_PRV1_ID) {
        const int a = cipherWords(key->bitsN, false), b = signCheckWords(key->bitsN);
        return a > b ? a : b;
    }
    const int larger = key->bitsP > key->bitsQ ? key->bitsP : key->bitsQ;
    int words = cipherWords(larger, true);
    const int check = signCheckWords(key->bitsP + key->bitsQ);
    const int tools = cpRSA_KeyToolsBufferWords(key->bitsP, key->bitsQ);
    if (check > words)
        words = check;
    if (tools > words)
        words = tools;
    return words;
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

/* The words and 64 bytes: 3 of them take the rounding of the buffer's start, the rest no call
 * uses. */
int cpRSA_PrivateBufferBytes(const _cpRSAPrivateKeyCtx* key) { return 4 * privateBufferWords(key) + 64; }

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

/* Y = X^e modulo the engine's modulus of `bits` bits, by the record of the kind; e read over
 * eBits bits. The result's length is found in fixed time (a signature raised back to be checked
 * is still a secret); the scratch and pool of a private one are wiped. */
static void exponentiate(_cpBigNum* Y, const _cpBigNum* X, const uint32_t* e, int eBits, gsModEngine* engine,
                         int bits, bool isPrivate, uint32_t* buffer)
{
    const gsMethod_RSA* m = gsRSA_ChooseMethod(bits, isPrivate);
    const int n = m->exp(Y->number, X->number, X->size, e, eBits, engine, buffer);
    Y->size = cpCtTrimLen(Y->number, n);
    Y->sign = qelBigNumPositive;
    if (isPrivate) {
        cpCtWipe(buffer, 4 * (size_t)m->bufferWords(bits));
        gsPoolWipeFree(engine);
    }
}

void gsRSApub_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPublicKeyCtx* key, uint32_t* buffer)
{
    exponentiate(Y, X, key->pE, key->bitsE, key->pMontN, key->bitsN, false, buffer);
}

void gsRSAprv_cipher(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer)
{
    /* d over the full size of N: its area is zero above d */
    exponentiate(Y, X, key->pD, key->bitsN, key->pMontN, key->bitsN, true, buffer);
}

/* r (n words) = x mod m for the engine's secret modulus m and x (xLen words) below
 * m * 2^otherBits, with no branch or address that depends on m or x: Horner's rule over n-word
 * digits in the Montgomery domain. The part of x above the low `digits` digits is below m and
 * starts the sum; each step reduces (sum : digit) = sum * R + digit, below m * R, by
 * Montgomery's reduction and multiplies by R^2 to remove the factor R^-1 that leaves.
 * t: 2n words. r overlaps neither t nor x. */
static void reduceInto(uint32_t* r, const uint32_t* x, int xLen, int otherBits, gsModEngine* e, uint32_t* t)
{
    const int n = e->modLen;
    const int digits = (otherBits + 32 * n - 1) / (32 * n);
    const int low = digits * n;
    memset(r, 0, 4 * (size_t)n);
    if (xLen > low)
        memcpy(r, x + low, 4 * (size_t)(xLen - low));
    for (int i = digits - 1; i >= 0; i--) {
        const int at = i * n;
        const int len = xLen <= at ? 0 : xLen - at < n ? xLen - at : n;
        memcpy(t, x + at, 4 * (size_t)len);
        memset(t + len, 0, 4 * (size_t)(n - len));
        memcpy(t + n, r, 4 * (size_t)n);
        cpMontRedAdc_BNU(r, t, e->pModulus, n, e->montFactor);
        e->method->mul(r, r, e->pMontR2, e);
    }
}

void gsRSAprv_cipher_crt(_cpBigNum* Y, const _cpBigNum* X, const _cpRSAPrivateKeyCtx* key, uint32_t* buffer)
{
    gsModEngine* eP = key->pMontP;
    gsModEngine* eQ = key->pMontQ;
    const int nsP = eP->modLen, nsQ = eQ->modLen;
    const int b = key->bitsP > key->bitsQ ? key->bitsP : key->bitsQ;
    const int c = cpWordsOf(2 * b);
    const int expWords = gsRSA_ChooseMethod(b, true)->bufferWords(b);

    /* after the exponentiation's scratch: the reductions' double-length scratch (2 * cpWordsOf(b)
     * <= c + 1), a reduced value, then the residues */
    uint32_t* t = buffer + expWords;     /* c + 2 words */
    uint32_t* xr = t + c + 2;            /* cpWordsOf(b) words */
    uint32_t* mP = xr + cpWordsOf(b);    /* nsP words */
    uint32_t* mQ = mP + nsP;             /* nsQ words */
    const int usedWords = expWords + c + 2 + cpWordsOf(b) + nsP + nsQ;

    /* X < N = P*Q: below Q * 2^bitsP and below P * 2^bitsQ */
    const gsMethod_RSA* mtQ = gsRSA_ChooseMethod(key->bitsQ, true);
    reduceInto(xr, X->number, X->size, key->bitsP, eQ, t);
    mtQ->exp(mQ, xr, nsQ, key->pDq, key->bitsQ, eQ, buffer);

    const gsMethod_RSA* mtP = gsRSA_ChooseMethod(key->bitsP, true);
    reduceInto(xr, X->number, X->size, key->bitsQ, eP, t);
    mtP->exp(mP, xr, nsP, key->pDp, key->bitsP, eP, buffer);

    /* mQ mod P (mQ < Q < P * 2^bitsQ) into xr */
    reduceInto(xr, mQ, nsQ, key->bitsQ, eP, t);

    /* h = (mP - mQ) * qInv mod P: the difference, P added back by mask when it borrowed */
    cpCtAddIfMask(mP, cpCtMaskFromBit32(cpSub_BNU(mP, mP, xr, nsP)), eP->pModulus, nsP);
    eP->method->mul(t, mP, key->pQinv, eP);

    /* Y = h*Q + mQ, below N: no carry leaves the nsP + nsQ words */
    uint32_t* product = buffer;
    cpMulAdc_BNU_school(product, t, nsP, eQ->pModulus, nsQ);
    const uint32_t carry = cpAdd_BNU(Y->number, product, mQ, nsQ);
    cpInc_BNU(Y->number + nsQ, product + nsQ, nsP, carry);
    Y->size = cpCtTrimLen(Y->number, nsP + nsQ);
    Y->sign = qelBigNumPositive;

    cpCtWipe(buffer, 4 * (size_t)usedWords);
    gsPoolWipeFree(eP);
    gsPoolWipeFree(eQ);
}

/* ---- exported ---- */

/* X's checks, the N engine's modulus: X >= N is refused whatever X's word count. On success *X
 * is X's record with its size trimmed (BN_TRIMMED: X is public), below N's words, which the
 * ciphers read X over. */
static QelStatusCode checkIO(const _cpBigNum* pX, const _cpBigNum* pY, const gsModEngine* eN, int bitsN,
                             _cpBigNum* X)
{
    if (!pX)
        return qelStsNullPtrErr;
    if (!BN_VALID(BN_STATE(pX)))
        return qelStsContextMatchErr;
    *X = BN_TRIMMED(BN_STATE(pX));
    if (BN_NEGATIVE(X))
        return qelStsOutOfRangeErr;
    const int nN = cpTrimLen_BNU(eN->pModulus, eN->modLen);
    if (cpCmp_BNU(X->number, X->size, eN->pModulus, nN) >= 0)
        return qelStsOutOfRangeErr;
    if (!pY)
        return qelStsNullPtrErr;
    const _cpBigNum* Y = BN_STATE(pY);
    if (!BN_VALID(Y))
        return qelStsContextMatchErr;
    if (Y->room < cpWordsOf(bitsN))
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
    _cpBigNum X;
    sts = checkIO(pX, pY, key->pMontN, key->bitsN, &X);
    if (sts != qelStsNoErr)
        return sts;
    gsRSApub_cipher(BN_STATE(pY), &X, key, cpAlignPtr<uint32_t>(pBuffer, 4));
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
    _cpBigNum X;
    sts = checkIO(pX, pY, key->pMontN, key->bitsN, &X);
    if (sts != qelStsNoErr)
        return sts;
    gsRSAprv_cipher_any(BN_STATE(pY), &X, key, cpAlignPtr<uint32_t>(pBuffer, 4));
    return qelStsNoErr;
}
