/* AES in ECB and CBC mode; ECB both ways and CBC decryption split the blocks over a team. */
#include "cipher/aes_context.h"
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_team.h"

namespace {

// Runs ECB in both directions and CBC decryption over a team, and CBC encryption on the calling
// thread. After the shared checks, a BlockJob describes the buffers and each thread works on its
// own range of blocks, at the same offset in source and destination. ECB blocks are independent
// and need no preparation. For CBC decryption, captureChain first saves the ciphertext block ahead
// of each range, which decryptChain then starts from. CBC encryption cannot be split, since each
// block needs the ciphertext of the one before.
struct BlockJob {
    const cpAesCtx* ctx;
    const uint8_t* src;
    uint8_t* dst;
    const uint8_t* iv;
    uint8_t (*chain)[16]; /* CBC decryption: the block before each thread's first block */
};

/* The checks shared by ECB and CBC, in their order; iv is checked only when the mode has one. */
QelStatusCode checkArgs(const uint8_t* pSrc, const uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                        bool hasIV, const uint8_t* pIV, const cpAesCtx** pAes)
{
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    // The IV pointer counts only when hasIV is set, so ECB can pass null for it.
    if (!pSrc || (hasIV && !pIV) || !pDst)
        return qelStsNullPtrErr;
    if (len <= 0)
        return qelStsLengthErr;
    // No padding is added or removed: a len of 20 is refused with qelStsUnderRunErr.
    if (len % AES_BLOCK_SIZE)
        return qelStsUnderRunErr;
    *pAes = ctx;
    return qelStsNoErr;
}

void encryptBlocks(void* pJob, int first, int count, int)
{
    const BlockJob* job = (const BlockJob*)pJob;
    size_t offset = (size_t)first * AES_BLOCK_SIZE;
    cpAesEncryptBlocks(job->ctx, job->src + offset, job->dst + offset, count);
}

void decryptBlocks(void* pJob, int first, int count, int)
{
    const BlockJob* job = (const BlockJob*)pJob;
    size_t offset = (size_t)first * AES_BLOCK_SIZE;
    cpAesDecryptBlocks(job->ctx, job->src + offset, job->dst + offset, count);
}

/* Master thread, before any output: the chaining block of every thread's first block. */
void captureChain(void* pJob, int teamSize, int perThread)
{
    BlockJob* job = (BlockJob*)pJob;
    memcpy(job->chain[0], job->iv, AES_BLOCK_SIZE);
    // Example: with 40 blocks per thread, thread 2 begins at block 80 and its slot receives block
    // 79, bytes 1264 to 1279. When decrypting in place, thread 1 would replace that block with
    // plaintext, so it must be copied before the work starts.
    for (int k = 1; k < teamSize; k++)
        memcpy(job->chain[k], job->src + ((size_t)k * perThread - 1) * AES_BLOCK_SIZE, AES_BLOCK_SIZE);
}

void decryptChain(void* pJob, int first, int count, int thread)
{
    const BlockJob* job = (const BlockJob*)pJob;
    const size_t offset = (size_t)first * AES_BLOCK_SIZE;
    uint8_t c[AES_BLOCK_SIZE];
    // Working on a local copy leaves the shared slot as captureChain filled it.
    memcpy(c, job->chain[thread], AES_BLOCK_SIZE);
    cpAesDecryptCBCBlocks(job->ctx, job->src + offset, job->dst + offset, count, c);
}

QelStatusCode runECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx, cpTeamWorkFn work)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, pCtx, false, nullptr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    int blocks = len / AES_BLOCK_SIZE;
    // The IV and chain stay null because neither ECB work function reads them; for the same reason
    // no capture function is passed below.
    BlockJob job = {ctx, pSrc, pDst, nullptr, nullptr};
    cpRunTeam(cpAesTeamSize(ctx, blocks), blocks, &job, nullptr, work);
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsAESEncryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runECB(pSrc, pDst, len, pCtx, encryptBlocks);
}

QelStatusCode qelsAESDecryptECB(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx)
{
    return runECB(pSrc, pDst, len, pCtx, decryptBlocks);
}

QelStatusCode qelsAESEncryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, pCtx, true, pIV, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    uint8_t c[AES_BLOCK_SIZE];
    const uint8_t* prev = pIV;
    for (int i = 0; i < len; i += AES_BLOCK_SIZE) {
        // The plaintext block is read into c before its place in pDst is written, so pSrc and pDst
        // may be the same buffer.
        cpXorBlock16(c, pSrc + i, prev);
        cpAesEncryptBlock(ctx, c, pDst + i);
        // The next block chains to the ciphertext just written, read straight from the output. pIV
        // serves only the first block and is not updated.
        prev = pDst + i;
    }
    return qelStsNoErr;
}

QelStatusCode qelsAESDecryptCBC(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, pCtx, true, pIV, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    int blocks = len / AES_BLOCK_SIZE;
    int threads = cpAesTeamSize(ctx, blocks);
    cpTeamBlocks chain;
    // Opened before any output, so an allocation failure leaves pDst as it was. From here on the
    // slots must stay open until the team has finished.
    if (!cpTeamBlocksOpen(&chain, threads))
        return qelStsMemAllocErr;
    BlockJob job = {ctx, pSrc, pDst, pIV, chain.slots};
    cpRunTeam(threads, blocks, &job, captureChain, decryptChain);
    cpTeamBlocksClose(&chain);
    return qelStsNoErr;
}
