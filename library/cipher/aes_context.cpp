/* Creation, re-keying and packing of the AES key context. */
#include <string.h>
#include "cipher/aes_block.h"
#include "cipher/aes_context.h"
#include "cipher/aes_key_schedule.h"
#include "frame/bytes.h"

// Builds, re-keys, exports and restores the AES key record, and presents it to the shared modes as
// a cpBlockCipher. Init finds the aligned record inside the caller's buffer, clears it, expands
// and converts both schedules and installs the block functions; SetKey goes through Init again
// once the context has proved valid. Pack copies the record out, and Unpack copies it back after
// checking that key size and round count agree. The static wrappers near the end give the build's
// functions the signatures that cpAesCipher hands out.
static void installBlockFunctions(cpAesCtx* ctx)
{
    ctx->encryptBlock = cpAesBlocks.encrypt;
    ctx->decryptBlock = cpAesBlocks.decrypt;
}

QelStatusCode qelsAESGetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = AES_CTX_BUFFER_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsAESInit(const uint8_t* pKey, int keyLen, QelsAESSpec* pCtx, int ctxSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (!cpAesKeyLengthOk(keyLen))
        return qelStsLengthErr;
    // The record starts at the first 16-byte boundary in the buffer. If pCtx lies 4 bytes past a
    // boundary, the record begins 12 bytes in, and ctxSize must cover 12 + sizeof(cpAesCtx).
    cpAesCtx* ctx = cpAesCtxAt(pCtx);
    /* the record from its aligned start, counted from the caller's pointer */
    if (!cpCallerBytesHold(ctxSize, (size_t)((uintptr_t)ctx - (uintptr_t)pCtx) + sizeof(cpAesCtx)))
        return qelStsMemAllocErr;

    // Clearing the whole record sets hwFlag to 0 and keeps words of an earlier, longer schedule
    // from surviving a change to a shorter key.
    memset(ctx, 0, sizeof(cpAesCtx));
    // Keys of 16, 24 and 32 bytes give index 0, 1 and 2.
    int index = (keyLen / 4 - 4) / 2;
    ctx->keyWords = keyLen / 4;
    ctx->id = AES_CTX_ID;
    ctx->blockWords = 4;
    ctx->rounds = rij128nRounds[index];
    ctx->initDone = 1;

    static const uint8_t zeroKey[32] = {0};
    ExpandRijndaelKey(pKey ? pKey : zeroKey, ctx->keyWords, 4, ctx->rounds, rij128nKeys[index],
                      ctx->encRoundKeys, ctx->decRoundKeys);
    // This has to follow the expansion, whose two schedules it turns into the form the block
    // functions read.
    ConvertRoundKeys_RIJ128(ctx->encRoundKeys, ctx->decRoundKeys, ctx->rounds);
    installBlockFunctions(ctx);
    return qelStsNoErr;
}

QelStatusCode qelsAESSetKey(const uint8_t* pKey, int keyLen, QelsAESSpec* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (!cpAesKeyLengthOk(keyLen))
        return qelStsLengthErr;
    // Passing the aligned record makes the offset in Init's size check 0, so sizeof(cpAesCtx) is
    // enough.
    return qelsAESInit(pKey, keyLen, (QelsAESSpec*)ctx, (int)sizeof(cpAesCtx));
}

QelStatusCode qelsAESPack(const QelsAESSpec* pCtx, uint8_t* pBuffer, int bufSize)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (bufSize < AES_CTX_BUFFER_SIZE)
        return qelStsLengthErr;
    // The image starts at pBuffer itself, with no alignment gap, so the last 15 bytes of the
    // required size are not written. It contains the round keys and is therefore as secret as the
    // key.
    memcpy(pBuffer, ctx, sizeof(cpAesCtx));
    return qelStsNoErr;
}

QelStatusCode qelsAESUnpack(const uint8_t* pBuffer, QelsAESSpec* pCtx, int ctxSize)
{
    if (!pCtx || !pBuffer)
        return qelStsNullPtrErr;
    if (ctxSize < AES_CTX_BUFFER_SIZE)
        return qelStsLengthErr;
    /* The block functions read rounds + 1 round keys: an image must describe an AES key. */
    const int32_t keyWords = (int32_t)cpLoad32(pBuffer + offsetof(cpAesCtx, keyWords));
    // Both fields are read from the raw bytes, so a rejected image leaves pCtx unchanged. keyWords
    // is tested first to keep the table index within 0 to 2; an image with 6 key words, for
    // example, must state 12 rounds.
    const int32_t rounds = (int32_t)cpLoad32(pBuffer + offsetof(cpAesCtx, rounds));
    if ((keyWords != 4 && keyWords != 6 && keyWords != 8) || rounds != rij128nRounds[(keyWords - 4) / 2])
        return qelStsContextMatchErr;

    cpAesCtx* ctx = cpAesCtxAt(pCtx);
    memcpy(ctx, pBuffer, sizeof(cpAesCtx));
    ctx->reserved1 = 0;
    ctx->reserved2 = 0;
    installBlockFunctions(ctx); /* this build's own, not the image's code addresses */
    return qelStsNoErr;
}

/* The build's block functions in the form of the shared modes. Init and Unpack install this
 * build's functions in every context, so the modes call them directly. */
static void encryptBlock(const uint8_t* pIn, uint8_t* pOut, int rounds, const void* pKeys)
{
    cpAesBlocks.encrypt(pIn, pOut, rounds, (const uint32_t*)pKeys, cpAesBlocks.encryptTable);
}
static void decryptBlock(const uint8_t* pIn, uint8_t* pOut, int rounds, const void* pKeys)
{
    // pKeys must be the schedule chosen by cpAesDecryptKeys, because some builds decrypt with the
    // encryption schedule.
    cpAesBlocks.decrypt(pIn, pOut, rounds, (const uint32_t*)pKeys, cpAesBlocks.decryptTable);
}
static void encryptBlocks(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys)
{
    SafeEncryptBlocks_RIJ128(pIn, pOut, blocks, rounds, (const uint32_t*)pKeys);
}
static void decryptBlocks(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys)
{
    SafeDecryptBlocks_RIJ128(pIn, pOut, blocks, rounds, (const uint32_t*)pKeys);
}
static void encryptCtr(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys,
                       uint8_t* pCounter, int ctrBits)
{
    SafeEncryptCTR_RIJ128(pIn, pOut, blocks, rounds, (const uint32_t*)pKeys, pCounter, ctrBits);
}
static void decryptCbc(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys,
                       uint8_t* pChain)
{
    SafeDecryptCBC_RIJ128(pIn, pOut, blocks, rounds, (const uint32_t*)pKeys, pChain);
}

cpBlockCipher cpAesCipher(const cpAesCtx* ctx)
{
    cpBlockCipher c;
    c.blockSize = AES_BLOCK_SIZE;
    c.rounds = ctx->rounds;
    // The key pointers lead into the context, so the returned cipher is usable only while ctx
    // exists and keeps its key.
    c.encKeys = ctx->encRoundKeys;
    c.decKeys = cpAesDecryptKeys(ctx);
    c.encryptBlock = encryptBlock;
    c.decryptBlock = decryptBlock;
    c.encryptBlocks = encryptBlocks;
    c.decryptBlocks = decryptBlocks;
    c.encryptCtr = encryptCtr;
    c.decryptCbc = decryptCbc;
    // CBC encryption has no many-block function here; qelsAESEncryptCBC chains the blocks itself.
    c.encryptCbc = nullptr;
    // Init leaves hwFlag at 0, while Unpack keeps the image's value, so a restored context can
    // follow a different team rule from a fresh one.
    c.unitsPerThread = ctx->hwFlag == (uint32_t)qelCPUID_AES ? 256 : 32;
    return c;
}
