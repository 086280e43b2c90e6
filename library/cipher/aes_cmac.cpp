/* AES-CMAC (NIST SP 800-38B, RFC 4493) as a streaming context. The last block of the message,
 * even a complete one, stays in the block buffer until the tag is asked for, since only then is
 * it known to be the last. */
#include <string.h>
#include "cipher/aes_cmac.h"
#include "cipher/aes_key_schedule.h"
#include "cipher/cipher_blocks.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

namespace {

cpAesCmacCtx* cmacAt(void* p) { return cpAlignPtr<cpAesCmacCtx>(p, AES_CMAC_CTX_ALIGN); }
const cpAesCmacCtx* cmacAt(const void* p) { return cpAlignPtr<cpAesCmacCtx>(p, AES_CMAC_CTX_ALIGN); }

/* mac = E_K(mac XOR block). */
void chain(cpAesCmacCtx* ctx, const uint8_t* block)
{
    cpXorBlock16(ctx->mac, ctx->mac, block);
    cpAesEncryptBlock(&ctx->aes, ctx->mac, ctx->mac);
}

/* The full 16-byte tag of the message taken so far; the context is not changed. */
void fullTag(const cpAesCmacCtx* ctx, uint8_t* tag)
{
    uint8_t last[16];
    const int c = ctx->buffered;
    if (c == 16) {
        cpXorBlock16(last, ctx->block, ctx->k1);
    } else {
        memset(last, 0, 16);
        memcpy(last, ctx->block, (size_t)c);
        last[c] = 0x80;
        cpXorBlock16(last, last, ctx->k2);
    }
    cpXorBlock16(last, last, ctx->mac);
    cpAesEncryptBlock(&ctx->aes, last, tag);
    cpCtWipe(last, sizeof last);
}

QelStatusCode checkTagArgs(const void* pCtx, const uint8_t* pTag, int tagLen)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (cmacAt(pCtx)->id != AES_CMAC_CTX_ID)
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    if (tagLen < 1 || tagLen > 16)
        return qelStsLengthErr;
    return qelStsNoErr;
}

}  // namespace

void cpAesCmacDouble(uint8_t* out, const uint8_t* in)
{
    uint64_t hi = cpLoadBE64(in), lo = cpLoadBE64(in + 8);
    const uint64_t reduce = cpCtMaskFromBit64(hi >> 63) & 0x87;
    hi = (hi << 1) | (lo >> 63);
    lo = (lo << 1) ^ reduce;
    cpStoreBE64(out, hi);
    cpStoreBE64(out + 8, lo);
}

QelStatusCode qelsAES_CMACGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = AES_CMAC_CTX_BUFFER_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsAES_CMACInit(const uint8_t* pKey, int keyLen, void* pCtx, int ctxSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (ctxSize < AES_CMAC_CTX_BUFFER_SIZE)
        return qelStsMemAllocErr;
    if (!cpAesKeyLengthOk(keyLen))
        return qelStsLengthErr;

    /* Nothing below can fail; the id goes in last, so that no half-built context looks valid. */
    cpAesCmacCtx* ctx = cmacAt(pCtx);
    ctx->id = 0;
    ctx->buffered = 0;
    cpCtWipe(ctx->mac, sizeof ctx->mac);
    cpCtWipe(ctx->block, sizeof ctx->block);
    qelsAESInit(pKey, keyLen, (QelsAESSpec*)&ctx->aes, (int)sizeof(cpAesCtx));
    cpAesEncryptBlock(&ctx->aes, ctx->mac, ctx->k1); /* L = E_K(0^128) */
    cpAesCmacDouble(ctx->k1, ctx->k1);
    cpAesCmacDouble(ctx->k2, ctx->k1);
    ctx->id = AES_CMAC_CTX_ID;
    return qelStsNoErr;
}

QelStatusCode qelsAES_CMACUpdate(const uint8_t* pSrc, int len, void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesCmacCtx* ctx = cmacAt(pCtx);
    if (ctx->id != AES_CMAC_CTX_ID)
        return qelStsContextMatchErr;
    if (len < 0)
        return pSrc ? qelStsLengthErr : qelStsNullPtrErr;
    if (len == 0)
        return qelStsNoErr;
    if (!pSrc)
        return qelStsNullPtrErr;

    int c = ctx->buffered;
    if (c != 0) {
        const int n = len < 16 - c ? len : 16 - c;
        memcpy(ctx->block + c, pSrc, (size_t)n);
        c += n;
        pSrc += n;
        len -= n;
        if (len == 0) {
            ctx->buffered = c; /* a block just completed stays held back */
            return qelStsNoErr;
        }
        chain(ctx, ctx->block);
    }
    /* All but the last 1 to 16 bytes go into the MAC. */
    for (; len > 16; len -= 16, pSrc += 16)
        chain(ctx, pSrc);
    memcpy(ctx->block, pSrc, (size_t)len);
    ctx->buffered = len;
    return qelStsNoErr;
}

QelStatusCode qelsAES_CMACGetTag(uint8_t* pTag, int tagLen, const void* pCtx)
{
    QelStatusCode sts = checkTagArgs(pCtx, pTag, tagLen);
    if (sts != qelStsNoErr)
        return sts;
    uint8_t tag[16];
    fullTag(cmacAt(pCtx), tag);
    memcpy(pTag, tag, (size_t)tagLen);
    cpCtWipe(tag, sizeof tag);
    return qelStsNoErr;
}

QelStatusCode qelsAES_CMACFinal(uint8_t* pTag, int tagLen, void* pCtx)
{
    if (!pCtx || !pTag)
        return qelStsNullPtrErr;
    if (tagLen < 1 || tagLen > 16)
        return qelStsLengthErr;
    QelStatusCode sts = qelsAES_CMACGetTag(pTag, tagLen, pCtx);
    if (sts != qelStsNoErr)
        return sts;
    cpAesCmacCtx* ctx = cmacAt(pCtx);
    ctx->buffered = 0;
    cpCtWipe(ctx->block, sizeof ctx->block);
    cpCtWipe(ctx->mac, sizeof ctx->mac);
    return qelStsNoErr;
}
