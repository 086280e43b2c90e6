/* AES-GCM (NIST SP 800-38D) as a streaming context: the IV, the AAD and the text arrive in any
 * number of pieces, in that order, and the tag can be taken at any point. The same code serves
 * every build; the GHASH kernels differ per build and are reached through the context's
 * function pointers. */
#include <string.h>
#include "cipher/aes_gcm.h"
#include "cipher/aes_key_schedule.h"
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_modes.h"
#include "frame/bytes.h"
#include "frame/constant_time.h"

/* Entry z: the XOR over the set bits b of z of 0xE100 >> (7 - b), which is what x^128 .. x^135
 * fold to in GCM bit order, stored byte-swapped so that block byte 0 is the low half. */
#define GCM_FOLD(z) (((z) & 1 ? 0x01C2u : 0) ^ ((z) & 2 ? 0x0384u : 0) ^ ((z) & 4 ? 0x0708u : 0) ^ \
                     ((z) & 8 ? 0x0E10u : 0) ^ ((z) & 16 ? 0x1C20u : 0) ^ ((z) & 32 ? 0x3840u : 0) ^ \
                     ((z) & 64 ? 0x7080u : 0) ^ ((z) & 128 ? 0xE100u : 0))
#define GCM_REDUCTION(z) ((uint16_t)(((GCM_FOLD(z) >> 8) | (GCM_FOLD(z) << 8)) & 0xFFFFu))
#define GCM_R4(z) GCM_REDUCTION(z), GCM_REDUCTION(z + 1), GCM_REDUCTION(z + 2), GCM_REDUCTION(z + 3)
#define GCM_R16(z) GCM_R4(z), GCM_R4(z + 4), GCM_R4(z + 8), GCM_R4(z + 12)
#define GCM_R64(z) GCM_R16(z), GCM_R16(z + 16), GCM_R16(z + 32), GCM_R16(z + 48)

alignas(64) const uint16_t AesGcmConst_table[256] = {GCM_R64(0), GCM_R64(64), GCM_R64(128), GCM_R64(192)};

namespace {

/* Counter blocks encrypted per AES call of the bulk functions: few enough that the key stream
 * stays in the first-level cache and that the ECB call runs on the caller's thread. */
enum { GCM_BATCH_BLOCKS = 16 };

cpAesGcmCtx* gcmAt(void* p) { return cpAlignPtr<cpAesGcmCtx>(p, AES_GCM_CTX_ALIGN); }
const cpAesGcmCtx* gcmAt(const void* p) { return cpAlignPtr<cpAesGcmCtx>(p, AES_GCM_CTX_ALIGN); }

void mulH(const cpAesGcmCtx* ctx, uint8_t* x) { ctx->mul(x, ctx->table, AesGcmConst_table); }

/* Hashes len bytes of the IV or AAD stream into x, continuing the stream's open block. */
void hashStream(cpAesGcmCtx* ctx, uint8_t* x, const uint8_t* p, int len)
{
    int part = ctx->partial;
    if (part != 0) {
        const int n = len < 16 - part ? len : 16 - part;
        cpXorBytes(x + part, x + part, p, n);
        part += n;
        p += n;
        len -= n;
        if (part == 16) {
            mulH(ctx, x);
            part = 0;
        }
    }
    const int whole = len & ~15;
    if (whole > 0) {
        ctx->auth(x, p, whole, ctx->table, AesGcmConst_table);
        p += whole;
        len -= whole;
    }
    if (len > 0) {
        cpXorBytes(x + part, x + part, p, len); /* part is 0 here */
        part += len;
    }
    ctx->partial = part;
}

/* counter = inc32(counter), and its key stream block. */
void advanceCounter(cpAesGcmCtx* ctx)
{
    cpStoreBE32(ctx->counter + 12, cpLoadBE32(ctx->counter + 12) + 1);
    cpAesEncryptBlock(&ctx->aes, ctx->counter, ctx->keystream);
}

/* The key stream of `blocks` whole blocks into ks: the context's block first, then
 * E_K(inc32^i(counter)) for i = 1 .. blocks, the last of which becomes the context's block for
 * what follows. The counter blocks are made here and encrypted by the cipher's many-block
 * function, four lanes at a time. */
void nextKeystream(cpAesGcmCtx* ctx, uint8_t* ks, int blocks)
{
    const uint32_t c = cpLoadBE32(ctx->counter + 12);
    memcpy(ks, ctx->keystream, 16);
    for (int i = 1; i <= blocks; i++) {
        memcpy(ks + 16 * i, ctx->counter, 12);
        /* J0 of an IV other than 12 bytes comes from H: the barrier keeps the compiler from
         * ending the loop by a comparison with the counter */
        cpStoreBE32(ks + 16 * i + 12, cpCtBarrier32(c) + (uint32_t)i);
    }
    const cpBlockCipher aes = cpAesCipher(&ctx->aes);
    aes.encryptBlocks(ks + 16, ks + 16, blocks, aes.rounds, aes.encKeys);
    cpStoreBE32(ctx->counter + 12, c + (uint32_t)blocks);
    memcpy(ctx->keystream, ks + 16 * blocks, 16);
}

/* J0 from the open IV stream (the context's counter block, the IV's length and open block) into
 * j0, which may be the counter block itself. */
void deriveJ0(const cpAesGcmCtx* ctx, uint8_t* j0)
{
    memmove(j0, ctx->counter, 16);
    if (ctx->ivLen == 12) {
        cpStoreBE32(j0 + 12, 1); /* J0 = IV || 0^31 || 1 */
    } else {
        if (ctx->partial != 0)
            mulH(ctx, j0);
        cpStoreBE64(j0 + 8, cpLoadBE64(j0 + 8) ^ (ctx->ivLen << 3));
        mulH(ctx, j0);
    }
}

void closeIV(cpAesGcmCtx* ctx)
{
    deriveJ0(ctx, ctx->counter);
    cpAesEncryptBlock(&ctx->aes, ctx->counter, ctx->encJ0);
    ctx->state = GCM_STATE_AAD;
    ctx->aadLen = 0;
    ctx->partial = 0;
}

void closeAAD(cpAesGcmCtx* ctx)
{
    if (ctx->partial != 0)
        mulH(ctx, ctx->hash);
    advanceCounter(ctx);
    ctx->state = GCM_STATE_TEXT;
    ctx->textLen = 0;
    ctx->partial = 0;
}

/* XORs the key stream from position `at` into n bytes and hashes the ciphertext. */
void cryptBytes(cpAesGcmCtx* ctx, const uint8_t* src, uint8_t* dst, int n, int at, bool encrypt)
{
    for (int i = 0; i < n; i++) {
        const uint8_t in = src[i];
        const uint8_t out = (uint8_t)(in ^ ctx->keystream[at + i]);
        ctx->hash[at + i] ^= encrypt ? out : in;
        dst[i] = out;
    }
}

QelStatusCode processText(const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx, bool encrypt)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesGcmCtx* ctx = gcmAt(pCtx);
    if (ctx->id != AES_GCM_CTX_ID)
        return qelStsContextMatchErr;
    if (ctx->state != GCM_STATE_AAD && ctx->state != GCM_STATE_TEXT)
        return qelStsBadArgErr;
    if (!pSrc || !pDst)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;
    const uint64_t taken = ctx->state == GCM_STATE_TEXT ? ctx->textLen : 0;
    if ((uint64_t)len > GCM_MAX_TEXT_BYTES - taken)
        return qelStsLengthErr;

    if (ctx->state == GCM_STATE_AAD)
        closeAAD(ctx);
    ctx->textLen += (uint64_t)len;

    int part = ctx->partial;
    if (part != 0) {
        const int n = len < 16 - part ? len : 16 - part;
        cryptBytes(ctx, pSrc, pDst, n, part, encrypt);
        part += n;
        pSrc += n;
        pDst += n;
        len -= n;
        if (part == 16) {
            mulH(ctx, ctx->hash);
            advanceCounter(ctx);
            part = 0;
        }
    }
    const int whole = len & ~15;
    if (whole > 0) {
        (encrypt ? ctx->encrypt : ctx->decrypt)(pDst, pSrc, whole, ctx);
        pSrc += whole;
        pDst += whole;
        len -= whole;
    }
    if (len > 0) {
        cryptBytes(ctx, pSrc, pDst, len, 0, encrypt);
        part = len;
    }
    ctx->partial = part;
    return qelStsNoErr;
}

void resetMessage(cpAesGcmCtx* ctx)
{
    ctx->state = GCM_STATE_RESET;
    ctx->ivLen = 0;
    ctx->aadLen = 0;
    ctx->textLen = 0;
    ctx->partial = 0;
    cpCtWipe(ctx->counter, sizeof ctx->counter);
    cpCtWipe(ctx->encJ0, sizeof ctx->encJ0);
    cpCtWipe(ctx->keystream, sizeof ctx->keystream);
    cpCtWipe(ctx->hash, sizeof ctx->hash);
}

/* The bulk functions over whole blocks: the key stream in batches, each batch hashed right
 * after (encryption) or right before (decryption) it is XORed, so that in-place works. */
void bulk(uint8_t* pDst, const uint8_t* pSrc, int len, cpAesGcmCtx* ctx, bool encrypt)
{
    alignas(16) uint8_t ks[(GCM_BATCH_BLOCKS + 1) * 16];
    for (int blocks = len / 16; blocks > 0;) {
        const int n = blocks < GCM_BATCH_BLOCKS ? blocks : GCM_BATCH_BLOCKS;
        nextKeystream(ctx, ks, n);
        if (!encrypt)
            ctx->auth(ctx->hash, pSrc, 16 * n, ctx->table, AesGcmConst_table);
        cpXorBytes(pDst, pSrc, ks, 16 * n);
        if (encrypt)
            ctx->auth(ctx->hash, pDst, 16 * n, ctx->table, AesGcmConst_table);
        pSrc += 16 * n;
        pDst += 16 * n;
        blocks -= n;
    }
    cpCtWipe(ks, sizeof ks);
}

/* The common bulk functions, through the context's AES key and GHASH pointers. */
void wrpAesGcmEnc_table2K(uint8_t* pDst, const uint8_t* pSrc, int len, cpAesGcmCtx* ctx)
{
    bulk(pDst, pSrc, len, ctx, true);
}

void wrpAesGcmDec_table2K(uint8_t* pDst, const uint8_t* pSrc, int len, cpAesGcmCtx* ctx)
{
    bulk(pDst, pSrc, len, ctx, false);
}

}  // namespace

QelStatusCode qelsAES_GCMGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = AES_GCM_CTX_BUFFER_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsAES_GCMInit(const uint8_t* pKey, int keyLen, void* pCtx, int ctxSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (ctxSize < AES_GCM_CTX_BUFFER_SIZE)
        return qelStsMemAllocErr;
    if (!cpAesKeyLengthOk(keyLen))
        return qelStsLengthErr;

    /* Nothing below can fail; the id goes in last, so that no half-built context looks valid. */
    cpAesGcmCtx* ctx = gcmAt(pCtx);
    ctx->id = 0;
    resetMessage(ctx);
    qelsAESInit(pKey, keyLen, (QelsAESSpec*)&ctx->aes, (int)sizeof(cpAesCtx));
    ctx->mul = AesGcmMulGcm_table2K;
    ctx->auth = AesGcmAuth_table2K;
    ctx->encrypt = wrpAesGcmEnc_table2K;
    ctx->decrypt = wrpAesGcmDec_table2K;
    memset(ctx->table, 0, 16);
    cpAesEncryptBlock(&ctx->aes, ctx->table, ctx->table); /* H = E_K(0^128) */
    AesGcmPrecompute_table2K(ctx->table, ctx->table);
    ctx->id = AES_GCM_CTX_ID;
    return qelStsNoErr;
}

QelStatusCode qelsAES_GCMReset(void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesGcmCtx* ctx = gcmAt(pCtx);
    if (ctx->id != AES_GCM_CTX_ID)
        return qelStsContextMatchErr;
    resetMessage(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsAES_GCMProcessIV(const uint8_t* pIV, int ivLen, void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (ivLen != 0) {
        if (!pIV)
            return qelStsNullPtrErr;
        if (ivLen < 0)
            return qelStsLengthErr;
    }
    cpAesGcmCtx* ctx = gcmAt(pCtx);
    if (ctx->id != AES_GCM_CTX_ID)
        return qelStsContextMatchErr;
    if (ctx->state != GCM_STATE_RESET && ctx->state != GCM_STATE_IV)
        return qelStsBadArgErr;

    ctx->state = GCM_STATE_IV;
    hashStream(ctx, ctx->counter, pIV, ivLen);
    ctx->ivLen += (uint64_t)ivLen;
    return qelStsNoErr;
}

QelStatusCode qelsAES_GCMProcessAAD(const uint8_t* pAAD, int aadLen, void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesGcmCtx* ctx = gcmAt(pCtx);
    if (ctx->id != AES_GCM_CTX_ID)
        return qelStsContextMatchErr;
    if (aadLen != 0) {
        if (!pAAD)
            return qelStsNullPtrErr;
        if (aadLen < 0)
            return qelStsLengthErr;
    }
    if (ctx->state == GCM_STATE_IV && ctx->ivLen == 0)
        return qelStsBadArgErr;
    if (ctx->state != GCM_STATE_IV && ctx->state != GCM_STATE_AAD)
        return qelStsBadArgErr;

    if (ctx->state == GCM_STATE_IV)
        closeIV(ctx);
    hashStream(ctx, ctx->hash, pAAD, aadLen);
    ctx->aadLen += (uint64_t)aadLen;
    return qelStsNoErr;
}

QelStatusCode qelsAES_GCMStart(const uint8_t* pIV, int ivLen, const uint8_t* pAAD, int aadLen, void* pCtx)
{
    QelStatusCode sts = qelsAES_GCMReset(pCtx);
    if (sts == qelStsNoErr)
        sts = qelsAES_GCMProcessIV(pIV, ivLen, pCtx);
    if (sts == qelStsNoErr)
        sts = qelsAES_GCMProcessAAD(pAAD, aadLen, pCtx);
    return sts;
}

QelStatusCode qelsAES_GCMEncrypt(const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx)
{
    return processText(pSrc, pDst, len, pCtx, true);
}

QelStatusCode qelsAES_GCMDecrypt(const uint8_t* pSrc, uint8_t* pDst, int len, void* pCtx)
{
    return processText(pSrc, pDst, len, pCtx, false);
}

QelStatusCode qelsAES_GCMGetTag(uint8_t* pTag, int tagLen, const void* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesGcmCtx* ctx = gcmAt(pCtx);
    if (ctx->id != AES_GCM_CTX_ID)
        return qelStsContextMatchErr;
    if (!pTag)
        return qelStsNullPtrErr;
    if (tagLen < 1 || tagLen > 16)
        return qelStsLengthErr;
    /* Without an IV there is no message to authenticate: a tag of zeros would be accepted by a
     * verifier for anything. */
    if (ctx->state == GCM_STATE_RESET || (ctx->state == GCM_STATE_IV && ctx->ivLen == 0))
        return qelStsBadArgErr;

    uint8_t s[16];
    if (ctx->state == GCM_STATE_IV) {
        /* The IV is still open: the tag of the empty message under it, which is E_K(J0)
         * (the hash of no AAD and no text is 0), with J0 formed on a copy. */
        uint8_t j0[16];
        deriveJ0(ctx, j0);
        cpAesEncryptBlock(&ctx->aes, j0, s);
        cpCtWipe(j0, sizeof j0);
    } else {
        memcpy(s, ctx->hash, 16);
        if (ctx->partial != 0)
            mulH(ctx, s);
        cpStoreBE64(s, cpLoadBE64(s) ^ (ctx->aadLen << 3));
        cpStoreBE64(s + 8, cpLoadBE64(s + 8) ^ (ctx->textLen << 3));
        mulH(ctx, s);
        cpXorBytes(s, s, ctx->encJ0, 16);
    }
    memcpy(pTag, s, (size_t)tagLen);
    cpCtWipe(s, sizeof s);
    return qelStsNoErr;
}
