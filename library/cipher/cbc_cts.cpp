/* CBC with ciphertext stealing for AES and SMS4, in the three orders of SP 800-38A's addendum.
 * With n blocks, the last one d bytes long (CS3: a whole last block counts as d = 16), the
 * leading blocks are plain CBC; the last plaintext piece, zero-padded, is chained from C[n-1],
 * of which only the first d bytes are kept. CS1 writes C[n-1]'s kept part before C[n], CS2 and
 * CS3 after it (CS1 and CS2 are plain CBC when d = 0; CS3 always swaps). On the caller's thread;
 * the iv and the key context are only read. */
#include <string.h>
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_family.h"
#include "frame/constant_time.h"

namespace {

enum Variant { kCS1, kCS2, kCS3 };
const int BS = 16;

/* The tail length d and the length m = len - d of the blocks before it. */
int tailLength(Variant v, int len)
{
    const int d = len % BS;
    return d == 0 && v == kCS3 ? BS : d;
}

void encryptCts(const cpBlockCipher* c, Variant v, const uint8_t* pSrc, uint8_t* pDst, int len, const uint8_t* pIV)
{
    const int d = tailLength(v, len);
    const int m = len - d;
    cpModeEncryptCBC(c, pSrc, pDst, m, pIV);
    if (d == 0)
        return;
    uint8_t kept[BS], x[BS], last[BS];
    memcpy(kept, pDst + m - BS, BS);                 /* C[n-1] */
    memcpy(x, kept, BS);
    cpXorBytes(x, x, pSrc + m, d);                   /* C[n-1] XOR (P[n] padded with zeros) */
    c->encryptBlock(x, last, c->rounds, c->encKeys); /* C[n] */
    if (v == kCS1) {
        memcpy(pDst + len - BS, last, BS);
    } else {
        memcpy(pDst + m - BS, last, BS);
        memcpy(pDst + m, kept, (size_t)d);
    }
    cpCtWipe(x, sizeof x);
}

void decryptCts(const cpBlockCipher* c, Variant v, const uint8_t* pSrc, uint8_t* pDst, int len, const uint8_t* pIV)
{
    const int d = tailLength(v, len);
    if (d == 0) {
        cpModeDecryptCBC(c, pSrc, pDst, len, pIV);
        return;
    }
    const int k = len - d - BS; /* the blocks before the last two */
    /* Everything the tail needs from the source, before in-place output covers it. */
    uint8_t z[BS], a[BS], b[BS], x[BS], y[BS];
    memcpy(z, k > 0 ? pSrc + k - BS : pIV, BS);
    const uint8_t* pieceA = v == kCS1 ? pSrc + k : pSrc + k + BS;
    const uint8_t* pieceB = v == kCS1 ? pSrc + k + d : pSrc + k;
    memcpy(a, pieceA, (size_t)d);
    memcpy(b, pieceB, BS);
    if (k > 0)
        cpModeDecryptCBC(c, pSrc, pDst, k, pIV);

    c->decryptBlock(b, x, c->rounds, c->decKeys); /* C[n-1] XOR P[n] padded */
    memcpy(y, a, (size_t)d);
    memcpy(y + d, x + d, (size_t)(BS - d));       /* C[n-1] */
    c->decryptBlock(y, y, c->rounds, c->decKeys);
    cpXorBytes(pDst + k, y, z, BS);                /* P[n-1] */
    cpXorBytes(pDst + k + BS, x, a, d);            /* P[n] */
    cpCtWipe(x, sizeof x);
    cpCtWipe(y, sizeof y);
}

QelStatusCode runCts(cpCipherAtFn cipherAt, Variant v, bool encrypt, const uint8_t* pSrc, uint8_t* pDst, int len,
                     const void* pCtx, const uint8_t* pIV)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpBlockCipher cipher;
    if (!cipherAt(pCtx, &cipher))
        return qelStsContextMatchErr;
    if (!pSrc || !pIV || !pDst)
        return qelStsNullPtrErr;
    if (len < (v == kCS3 ? BS + 1 : BS))
        return qelStsLengthErr;
    cipher.unitsPerThread = 0; /* no team: the family runs on the caller's thread */
    if (encrypt)
        encryptCts(&cipher, v, pSrc, pDst, len, pIV);
    else
        decryptCts(&cipher, v, pSrc, pDst, len, pIV);
    return qelStsNoErr;
}

}  // namespace

#define QEL_CTS_EXPORT(name, CtxType, cipherAt, variant, encrypt)                                                \
    QelStatusCode name(const uint8_t* pSrc, uint8_t* pDst, int len, const CtxType* pCtx, const uint8_t* pIV) \
    {                                                                                                     \
        return runCts(cipherAt, variant, encrypt, pSrc, pDst, len, pCtx, pIV);                            \
    }

QEL_CTS_EXPORT(qelsAESEncryptCBC_CS1, QelsAESSpec, cpAesCipherAt, kCS1, true)
QEL_CTS_EXPORT(qelsAESDecryptCBC_CS1, QelsAESSpec, cpAesCipherAt, kCS1, false)
QEL_CTS_EXPORT(qelsAESEncryptCBC_CS2, QelsAESSpec, cpAesCipherAt, kCS2, true)
QEL_CTS_EXPORT(qelsAESDecryptCBC_CS2, QelsAESSpec, cpAesCipherAt, kCS2, false)
QEL_CTS_EXPORT(qelsAESEncryptCBC_CS3, QelsAESSpec, cpAesCipherAt, kCS3, true)
QEL_CTS_EXPORT(qelsAESDecryptCBC_CS3, QelsAESSpec, cpAesCipherAt, kCS3, false)
QEL_CTS_EXPORT(qelsSMS4EncryptCBC_CS1, QelsSMS4Spec, cpSms4CipherAt, kCS1, true)
QEL_CTS_EXPORT(qelsSMS4DecryptCBC_CS1, QelsSMS4Spec, cpSms4CipherAt, kCS1, false)
QEL_CTS_EXPORT(qelsSMS4EncryptCBC_CS2, QelsSMS4Spec, cpSms4CipherAt, kCS2, true)
QEL_CTS_EXPORT(qelsSMS4DecryptCBC_CS2, QelsSMS4Spec, cpSms4CipherAt, kCS2, false)
QEL_CTS_EXPORT(qelsSMS4EncryptCBC_CS3, QelsSMS4Spec, cpSms4CipherAt, kCS3, true)
QEL_CTS_EXPORT(qelsSMS4DecryptCBC_CS3, QelsSMS4Spec, cpSms4CipherAt, kCS3, false)
