/* Creation and re-keying of the SMS4 key context, and the context as a block-cipher record. */
#include "cipher/sms4_context.h"

QelStatusCode qelsSMS4GetSize(int* pSize)
{
    if (!pSize)
        return qelStsNullPtrErr;
    *pSize = SMS4_CTX_BUFFER_SIZE;
    return qelStsNoErr;
}

QelStatusCode qelsSMS4SetKey(const uint8_t* pKey, int keyLen, QelsSMS4Spec* pCtx)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    cpSms4Ctx* ctx = cpSms4CtxAt(pCtx);
    if (!cpSms4CtxValid(ctx))
        return qelStsContextMatchErr;
    if (keyLen < SMS4_KEY_SIZE)
        return qelStsLengthErr;
    static const uint8_t zeroKey[SMS4_KEY_SIZE] = {0};
    cpSMS4_SetRoundKeys(ctx->encRoundKeys, pKey ? pKey : zeroKey);
    for (int j = 0; j < SMS4_ROUNDS; j++)
        ctx->decRoundKeys[j] = ctx->encRoundKeys[SMS4_ROUNDS - 1 - j];
    return qelStsNoErr;
}

QelStatusCode qelsSMS4Init(const uint8_t* pKey, int keyLen, QelsSMS4Spec* pCtx, int ctxSize)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    if (ctxSize < SMS4_CTX_BUFFER_SIZE)
        return qelStsMemAllocErr;
    if (keyLen < SMS4_KEY_SIZE)
        return qelStsLengthErr;
    cpSms4Ctx* ctx = cpSms4CtxAt(pCtx);
    ctx->id = SMS4_CTX_ID;
    return qelsSMS4SetKey(pKey, keyLen, (QelsSMS4Spec*)ctx);
}

static void encryptBlock(const uint8_t* pIn, uint8_t* pOut, int, const void* pKeys)
{
    cpSMS4_Cipher(pOut, pIn, (const uint32_t*)pKeys);
}

/* Blocks one after another: the scan of the S-box serves the four bytes of one round word. */
static void cipherBlocks(const uint8_t* pIn, uint8_t* pOut, int blocks, int, const void* pKeys)
{
    for (int i = 0; i < blocks; i++)
        cpSMS4_Cipher(pOut + SMS4_BLOCK_SIZE * i, pIn + SMS4_BLOCK_SIZE * i, (const uint32_t*)pKeys);
}

cpBlockCipher cpSms4Cipher(const cpSms4Ctx* ctx)
{
    cpBlockCipher c;
    c.blockSize = SMS4_BLOCK_SIZE;
    c.rounds = SMS4_ROUNDS;
    c.encKeys = ctx->encRoundKeys;
    c.decKeys = ctx->decRoundKeys;
    c.encryptBlock = encryptBlock;
    c.decryptBlock = encryptBlock; /* the same rounds under the reversed keys */
    c.encryptBlocks = cipherBlocks;
    c.decryptBlocks = cipherBlocks;
    c.encryptCtr = nullptr;
    c.decryptCbc = nullptr;
    c.encryptCbc = nullptr;
    c.unitsPerThread = 0; /* SMS4 never opens a team */
    return c;
}
