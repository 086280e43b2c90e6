/* AES-SIV (RFC 5297): S2V over the associated data and the plaintext with AES-CMAC under the
 * authentication key, then AES-CTR under the confidentiality key from the synthetic IV. The CMAC
 * and AES key contexts are temporaries of the call and are wiped before it returns. */
#include <string.h>
#include "cipher/aes_cmac.h"
#include "cipher/aes_key_schedule.h"
#include "cipher/cipher_blocks.h"
#include "frame/constant_time.h"

namespace {

struct CmacTemp {
    alignas(16) uint8_t buffer[AES_CMAC_CTX_BUFFER_SIZE];
};

/* One whole message through the context: out = CMAC(p), and the context ready for the next. */
void cmacMessage(CmacTemp* t, const uint8_t* p, int len, uint8_t* out)
{
    qelsAES_CMACUpdate(p, len, t->buffer);
    qelsAES_CMACFinal(out, 16, t->buffer);
}

/* V = S2V(strings..., last) on an initialised CMAC context, with `count` strings before the
 * final one `last` (lastLen bytes). */
void s2v(CmacTemp* t, const uint8_t* const* pStrings, const int* pLengths, int count, const uint8_t* last,
         int lastLen, uint8_t* pV)
{
    static const uint8_t zero[16] = {0};
    uint8_t d[16], block[16];
    cmacMessage(t, zero, 16, d);
    for (int i = 0; i < count; i++) {
        cpAesCmacDouble(d, d);
        cmacMessage(t, pStrings[i], pLengths[i], block);
        cpXorBlock16(d, d, block);
    }
    if (lastLen >= 16) {
        /* last XOR-end D: D goes into the final 16 bytes */
        qelsAES_CMACUpdate(last, lastLen - 16, t->buffer);
        cpXorBlock16(block, last + lastLen - 16, d);
        cmacMessage(t, block, 16, pV);
    } else {
        cpAesCmacDouble(d, d);
        memset(block, 0, 16);
        if (lastLen > 0) /* an empty last string may come as a null pointer */
            memcpy(block, last, (size_t)lastLen);
        block[lastLen] = 0x80;
        cpXorBlock16(block, block, d);
        cmacMessage(t, block, 16, pV);
    }
    cpCtWipe(d, sizeof d);
    cpCtWipe(block, sizeof block);
}

/* The checks every function makes on a vector of strings. */
QelStatusCode checkStrings(const uint8_t* const* pStrings, const int* pLengths, int count)
{
    for (int i = 0; i < count; i++) {
        if (pLengths[i] < 0)
            return qelStsLengthErr;
        if (pLengths[i] != 0 && !pStrings[i])
            return qelStsNullPtrErr;
    }
    return qelStsNoErr;
}

QelStatusCode checkSivArgs(const uint8_t* pSrc, const uint8_t* pDst, int len, const uint8_t* pAuthKey,
                           const uint8_t* pConfKey, int keyLen)
{
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    if (len < 1)
        return qelStsLengthErr;
    if (!pAuthKey || !pConfKey)
        return qelStsNullPtrErr;
    if (!cpAesKeyLengthOk(keyLen))
        return qelStsLengthErr;
    return qelStsNoErr;
}

QelStatusCode checkAD(const uint8_t* const* pAD, const int* pADLen, int numAD)
{
    if (!pAD || !pADLen)
        return qelStsNullPtrErr;
    if (numAD < 0)
        return qelStsLengthErr;
    return checkStrings(pAD, pADLen, numAD);
}

/* V = S2V under the authentication key over the AD strings and the plaintext. */
void sivS2V(const uint8_t* pAuthKey, int keyLen, const uint8_t* const* pAD, const int* pADLen, int numAD,
            const uint8_t* pPlain, int len, uint8_t* pV)
{
    CmacTemp t;
    qelsAES_CMACInit(pAuthKey, keyLen, t.buffer, (int)sizeof t.buffer);
    s2v(&t, pAD, pADLen, numAD, pPlain, len, pV);
    PurgeBlock(&t, (int)sizeof t);
}

/* Counter mode from Q = V with bits 63 and 31 cleared, the whole block counting. */
void sivCTR(const uint8_t* pConfKey, int keyLen, const uint8_t* pV, const uint8_t* pSrc, uint8_t* pDst, int len)
{
    static const uint8_t vmask[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF};
    uint8_t q[16];
    for (int i = 0; i < 16; i++)
        q[i] = pV[i] & vmask[i];
    struct {
        alignas(16) uint8_t buffer[AES_CTX_BUFFER_SIZE];
    } key;
    qelsAESInit(pConfKey, keyLen, (QelsAESSpec*)key.buffer, (int)sizeof key.buffer);
    qelsAESEncryptCTR(pSrc, pDst, len, (const QelsAESSpec*)key.buffer, q, 128);
    PurgeBlock(&key, (int)sizeof key);
    cpCtWipe(q, sizeof q);
}

}  // namespace

QelStatusCode qelsAES_S2V_CMAC(const uint8_t* pKey, int keyLen, const uint8_t* const* pStrings,
                               const int* pLengths, int count, uint8_t* pV)
{
    if (!pV)
        return qelStsNullPtrErr;
    if (count < 0)
        return qelStsLengthErr;
    if (!pStrings || !pLengths)
        return qelStsNullPtrErr;
    QelStatusCode sts = checkStrings(pStrings, pLengths, count);
    if (sts != qelStsNoErr)
        return sts;

    CmacTemp t;
    sts = qelsAES_CMACInit(pKey, keyLen, t.buffer, (int)sizeof t.buffer);
    if (sts == qelStsNoErr) {
        if (count == 0) {
            static const uint8_t one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            cmacMessage(&t, one, 16, pV);
        } else {
            s2v(&t, pStrings, pLengths, count - 1, pStrings[count - 1], pLengths[count - 1], pV);
        }
    }
    PurgeBlock(&t, (int)sizeof t);
    return sts;
}

QelStatusCode qelsAES_SIVEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pSIV,
                                 const uint8_t* pAuthKey, const uint8_t* pConfKey, int keyLen,
                                 const uint8_t* const* pAD, const int* pADLen, int numAD)
{
    QelStatusCode sts = checkSivArgs(pSrc, pDst, len, pAuthKey, pConfKey, keyLen);
    if (sts != qelStsNoErr)
        return sts;
    if (!pSIV)
        return qelStsNullPtrErr;
    sts = checkAD(pAD, pADLen, numAD);
    if (sts != qelStsNoErr)
        return sts;

    uint8_t v[16];
    sivS2V(pAuthKey, keyLen, pAD, pADLen, numAD, pSrc, len, v);
    sivCTR(pConfKey, keyLen, v, pSrc, pDst, len);
    memcpy(pSIV, v, 16);
    return qelStsNoErr;
}

QelStatusCode qelsAES_SIVDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, int* pAuthPassed,
                                 const uint8_t* pAuthKey, const uint8_t* pConfKey, int keyLen,
                                 const uint8_t* const* pAD, const int* pADLen, int numAD,
                                 const uint8_t* pSIV)
{
    QelStatusCode sts = checkSivArgs(pSrc, pDst, len, pAuthKey, pConfKey, keyLen);
    if (sts != qelStsNoErr)
        return sts;
    if (!pAuthPassed || !pSIV)
        return qelStsNullPtrErr;
    sts = checkAD(pAD, pADLen, numAD);
    if (sts != qelStsNoErr)
        return sts;

    uint8_t siv[16], v[16];
    memcpy(siv, pSIV, 16); /* the output may overwrite the caller's copy */
    sivCTR(pConfKey, keyLen, siv, pSrc, pDst, len);
    sivS2V(pAuthKey, keyLen, pAD, pADLen, numAD, pDst, len, v);
    const uint32_t ok = cpCtEqualBytes(v, siv, 16);
    *pAuthPassed = (int)(ok & 1);
    if (!ok)
        cpCtWipe(pDst, (size_t)len); /* no unauthenticated plaintext leaves the call */
    return qelStsNoErr;
}
