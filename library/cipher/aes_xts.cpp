/* XTS-AES for storage data units (IEEE 1619): a context API and a direct API that takes the
 * key with every call. Lengths are in bits; a data unit that ends inside a block ends with
 * ciphertext stealing down to single bits. Data blocks go through the AES ECB functions. */
#include <string.h>
#include "cipher/aes_context.h"
#include "cipher/cipher_blocks.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

#define XTS_CTX_ID 0x4B617393u
#define XTS_BATCH_BLOCKS 32
#define XTS_MAX_DIRECT_BITS (1 << 27)

namespace {

struct _cpAesXtsCtx {
    uint32_t id;
    int32_t dataUnitBits;
    alignas(16) cpAesCtx dataKey;
    alignas(16) cpAesCtx tweakKey;
};
typedef struct _cpAesXtsCtx cpAesXtsCtx;
#if defined(__i386__)
static_assert(sizeof(cpAesXtsCtx) == 1136, "the 32-bit record takes 1136 bytes");
#endif

/* T = T * alpha in GF(2^128), byte 0 least significant: the reduction is selected by a mask
 * made from the bit shifted out, not by a branch on it. */
void mulAlpha(uint8_t* t)
{
    uint64_t lo = cpLoad64(t), hi = cpLoad64(t + 8);
    const uint64_t reduce = 0x87 & cpCtMaskFromBit64(hi >> 63);
    hi = (hi << 1) | (lo >> 63);
    lo = (lo << 1) ^ reduce;
    cpStore64(t, lo);
    cpStore64(t + 8, hi);
}

/* One ECB call over n blocks with the data key; the arguments are valid by construction. */
void ecb(const cpAesCtx* key, bool encrypt, const uint8_t* src, uint8_t* dst, int blocks)
{
    if (encrypt)
        qelsAESEncryptECB(src, dst, blocks * AES_BLOCK_SIZE, (const QelsAESSpec*)key);
    else
        qelsAESDecryptECB(src, dst, blocks * AES_BLOCK_SIZE, (const QelsAESSpec*)key);
}

/* Processes `bits` bits from src to dst starting with the tweak t (already E_K2(tweak) times
 * alpha to the start block), `batch` blocks per ECB call. t and the stack tables are wiped. */
void xtsRun(const cpAesCtx* key, bool encrypt, uint8_t* t, const uint8_t* src, uint8_t* dst, int bits, int batch)
{
    const int fullBlocks = bits / 128;
    const int tailBits = bits % 128;
    int plain = tailBits ? fullBlocks - 1 : fullBlocks;

    uint8_t tweaks[XTS_BATCH_BLOCKS][AES_BLOCK_SIZE];
    uint8_t buffer[XTS_BATCH_BLOCKS * AES_BLOCK_SIZE];
    while (plain > 0) {
        const int n = plain < batch ? plain : batch;
        for (int i = 0; i < n; i++) {
            memcpy(tweaks[i], t, AES_BLOCK_SIZE);
            mulAlpha(t);
        }
        if (encrypt) {
            for (int i = 0; i < n; i++)
                cpXorBlock16(buffer + 16 * i, src + 16 * i, tweaks[i]);
            ecb(key, true, buffer, dst, n);
        } else {
            for (int i = 0; i < n; i++)
                cpXorBlock16(dst + 16 * i, src + 16 * i, tweaks[i]);
            ecb(key, false, dst, dst, n);
        }
        for (int i = 0; i < n; i++)
            cpXorBlock16(dst + 16 * i, dst + 16 * i, tweaks[i]);
        src += (size_t)n * AES_BLOCK_SIZE;
        dst += (size_t)n * AES_BLOCK_SIZE;
        plain -= n;
    }

    if (tailBits) {
        /* The last whole block and the partial one after it; the two last tweaks are t and
         * t * alpha, used in this order for encryption and the other way round for decryption. */
        const int tailBytes = tailBits / 8;
        const int partialBits = tailBits % 8;
        const int tailLen = tailBytes + (partialBits ? 1 : 0);
        const uint8_t topMask = (uint8_t)(0xFF00 >> partialBits);
        uint8_t* t1 = tweaks[0];
        uint8_t* t2 = tweaks[1];
        memcpy(t1, t, AES_BLOCK_SIZE);
        memcpy(t2, t, AES_BLOCK_SIZE);
        mulAlpha(t2);
        const uint8_t* first = encrypt ? t1 : t2;
        const uint8_t* second = encrypt ? t2 : t1;

        uint8_t* x = buffer;
        uint8_t* y = buffer + AES_BLOCK_SIZE;
        cpXorBlock16(x, src, first);
        ecb(key, encrypt, x, x, 1);
        cpXorBlock16(x, x, first);

        memcpy(y, x, AES_BLOCK_SIZE);
        memcpy(y, src + AES_BLOCK_SIZE, (size_t)tailBytes);
        if (partialBits) {
            y[tailBytes] = (uint8_t)((src[AES_BLOCK_SIZE + tailBytes] & topMask) | (x[tailBytes] & ~topMask));
            x[tailBytes] &= topMask;
        }
        memcpy(dst + AES_BLOCK_SIZE, x, (size_t)tailLen); /* the source tail has been read */
        cpXorBlock16(y, y, second);
        ecb(key, encrypt, y, y, 1);
        cpXorBlock16(dst, y, second);
    }
    cpCtWipe(tweaks, sizeof tweaks);
    cpCtWipe(buffer, sizeof buffer);
    cpCtWipe(t, AES_BLOCK_SIZE);
}

QelStatusCode contextRun(const uint8_t* pSrc, uint8_t* pDst, int bits, const void* pCtx, const uint8_t* pTweak,
                         int startBlock, bool encrypt)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesXtsCtx* ctx = cpAlignPtr<cpAesXtsCtx>(pCtx, 16);
    if (ctx->id != XTS_CTX_ID)
        return qelStsContextMatchErr;
    if (!pSrc || !pDst || !pTweak)
        return qelStsNullPtrErr;
    if (bits < 128)
        return qelStsLengthErr;
    const int64_t unit = ctx->dataUnitBits;
    const int64_t end = (int64_t)startBlock * 128 + bits;
    if (startBlock < 0 || startBlock >= (unit + 127) / 128 || end > unit)
        return qelStsBadArgErr;
    if (unit % 128 == 0 && bits % 128 != 0)
        return qelStsBadArgErr;
    if (unit % 128 != 0 && (bits % 128 == 0 || end != unit))
        return qelStsBadArgErr;

    uint8_t t[AES_BLOCK_SIZE];
    cpAesEncryptBlock(&ctx->tweakKey, pTweak, t);
    for (int i = 0; i < startBlock; i++)
        mulAlpha(t);
    xtsRun(&ctx->dataKey, encrypt, t, pSrc, pDst, bits, 1);
    return qelStsNoErr;
}

QelStatusCode directRun(const uint8_t* pSrc, uint8_t* pDst, int bits, int blockNumber, const uint8_t* pTweak,
                        const uint8_t* pKey, int keyBits, int dataUnitBits, bool encrypt)
{
    if (dataUnitBits < 128)
        return qelStsLengthErr;
    if (!pKey)
        return qelStsNullPtrErr;
    if (keyBits != 256 && keyBits != 512)
        return qelStsLengthErr;
    if (!pTweak || !pSrc || !pDst)
        return qelStsNullPtrErr;
    if (bits < 128)
        return qelStsLengthErr;
    if (bits > XTS_MAX_DIRECT_BITS)
        return qelStsBadArgErr;
    if (blockNumber < 0 || blockNumber >= dataUnitBits / 128)
        return qelStsBadArgErr;

    const int keyLen = keyBits / 16;
    alignas(16) cpAesCtx key;
    uint8_t t[AES_BLOCK_SIZE];
    QelStatusCode sts = qelsAESInit(pKey + keyLen, keyLen, (QelsAESSpec*)&key, (int)sizeof key);
    if (sts == qelStsNoErr) {
        cpAesEncryptBlock(&key, pTweak, t);
        sts = qelsAESInit(pKey, keyLen, (QelsAESSpec*)&key, (int)sizeof key);
    }
    if (sts == qelStsNoErr) {
        for (int i = 0; i < blockNumber; i++)
            mulAlpha(t);
        xtsRun(&key, encrypt, t, pSrc, pDst, bits, XTS_BATCH_BLOCKS);
    }
    cpCtWipe(&key, sizeof key);
    cpCtWipe(t, AES_BLOCK_SIZE);
    return sts;
}

}  // namespace

QelStatusCode qelsAES_XTSGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = (int)sizeof(cpAesXtsCtx) + 15;
    return qelStsNoErr;
}

QelStatusCode qelsAES_XTSInit(const uint8_t* pKey, int keyBits, int dataUnitBits, void* pCtx, int ctxSize)
{
    if (!pKey)
        return qelStsNullPtrErr;
    if (keyBits != 256 && keyBits != 512)
        return qelStsLengthErr;
    if (dataUnitBits < 128)
        return qelStsLengthErr;
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesXtsCtx* ctx = cpAlignPtr<cpAesXtsCtx>(pCtx, 16);
    if (!cpCallerBytesHold(ctxSize, (size_t)((uintptr_t)ctx - (uintptr_t)pCtx) + sizeof(cpAesXtsCtx)))
        return qelStsMemAllocErr;

    const int keyLen = keyBits / 16;
    QelStatusCode sts = qelsAESInit(pKey, keyLen, (QelsAESSpec*)&ctx->dataKey, (int)sizeof(cpAesCtx));
    if (sts != qelStsNoErr)
        return sts;
    sts = qelsAESInit(pKey + keyLen, keyLen, (QelsAESSpec*)&ctx->tweakKey, (int)sizeof(cpAesCtx));
    if (sts != qelStsNoErr)
        return sts;
    ctx->dataUnitBits = dataUnitBits;
    ctx->id = XTS_CTX_ID; /* last: a record with an id has both keys */
    return qelStsNoErr;
}

QelStatusCode qelsAES_XTSEncrypt(const uint8_t* pSrc, uint8_t* pDst, int bits, const void* pCtx,
                                 const uint8_t* pTweak, int startBlock)
{
    return contextRun(pSrc, pDst, bits, pCtx, pTweak, startBlock, true);
}

QelStatusCode qelsAES_XTSDecrypt(const uint8_t* pSrc, uint8_t* pDst, int bits, const void* pCtx,
                                 const uint8_t* pTweak, int startBlock)
{
    return contextRun(pSrc, pDst, bits, pCtx, pTweak, startBlock, false);
}

QelStatusCode qelsAESEncryptXTS_Direct(const uint8_t* pSrc, uint8_t* pDst, int bits, int blockNumber,
                                       const uint8_t* pTweak, const uint8_t* pKey, int keyBits, int dataUnitBits)
{
    return directRun(pSrc, pDst, bits, blockNumber, pTweak, pKey, keyBits, dataUnitBits, true);
}

QelStatusCode qelsAESDecryptXTS_Direct(const uint8_t* pSrc, uint8_t* pDst, int bits, int blockNumber,
                                       const uint8_t* pTweak, const uint8_t* pKey, int keyBits, int dataUnitBits)
{
    return directRun(pSrc, pDst, bits, blockNumber, pTweak, pKey, keyBits, dataUnitBits, false);
}
