/* AES in CFB and OFB mode with segments of 1 to 16 bytes; CFB decryption splits the segments
 * over a team. */
#include <string.h>
#include "cipher/aes_context.h"
#include "cipher/cipher_team.h"

namespace {

// CFB and OFB share one argument check and then take different paths. CFB encryption and OFB copy
// the IV into a local register and run through the message in a single call, because each segment
// depends on the one before it. CFB decryption depends only on ciphertext, which is all there at
// the start, so it opens one register slot per thread, has captureRegisters fill the slots and
// lets decryptSegments work on separate ranges. Both directions use the forward cipher. OFB alone
// hands the final register back through pIV.
QelStatusCode checkArgs(const uint8_t* pSrc, const uint8_t* pDst, int len, int segSize, const QelsAESSpec* pCtx,
                        const uint8_t* pIV, QelStatusCode sizeErr, const cpAesCtx** pAes)
{
    // The context is judged before the data pointers, so a bad context together with a null pSrc
    // reports qelStsContextMatchErr.
    if (!pCtx)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (!pSrc || !pIV || !pDst)
        return qelStsNullPtrErr;
    if (len <= 0)
        return qelStsLengthErr;
    // sizeErr lets each mode report its own code. This test has to stay ahead of the remainder
    // below, which would divide by zero for a segSize of 0.
    if (segSize < 1 || segSize > AES_BLOCK_SIZE)
        return sizeErr;
    if (len % segSize)
        return qelStsUnderRunErr;
    *pAes = ctx;
    return qelStsNoErr;
}

struct CfbJob {
    cpBlockCipher cipher;
    const uint8_t* src;
    uint8_t* dst;
    const uint8_t* iv;
    int segSize;
    uint8_t (*registers)[16];
};

/* Master thread, before any output: thread k's register is the 16 ciphertext bytes that end
 * where its first segment begins (a share is at least 32 segments, so they exist). */
void captureRegisters(void* pJob, int teamSize, int perThread)
{
    CfbJob* job = (CfbJob*)pJob;
    memcpy(job->registers[0], job->iv, AES_BLOCK_SIZE);
    // Example: with 1-byte segments and 32 per thread, thread 1 begins at byte 32 and its register
    // is bytes 16 to 31. Those bytes belong to thread 0's range, which would overwrite them during
    // in-place decryption, hence the copy beforehand.
    for (int k = 1; k < teamSize; k++)
        memcpy(job->registers[k], job->src + (size_t)k * perThread * job->segSize - AES_BLOCK_SIZE, AES_BLOCK_SIZE);
}

void decryptSegments(void* pJob, int first, int count, int thread)
{
    CfbJob* job = (CfbJob*)pJob;
    size_t offset = (size_t)first * job->segSize;
    cpDecryptCFB(&job->cipher, job->src + offset, job->dst + offset, count * job->segSize, job->segSize,
                 job->registers[thread]);
}

}  // namespace

QelStatusCode qelsAESEncryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, cfbBlkSize, pCtx, pIV, qelStsCFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    cpBlockCipher cipher = cpAesForwardCipher(ctx);
    // The register is a local copy, so the caller's IV keeps its value.
    uint8_t reg[AES_BLOCK_SIZE];
    memcpy(reg, pIV, AES_BLOCK_SIZE);
    cpEncryptCFB(&cipher, pSrc, pDst, len, cfbBlkSize, reg);
    return qelStsNoErr;
}

QelStatusCode qelsAESDecryptCFB(const uint8_t* pSrc, uint8_t* pDst, int len, int cfbBlkSize, const QelsAESSpec* pCtx,
                                const uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, cfbBlkSize, pCtx, pIV, qelStsCFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    int segments = len / cfbBlkSize;
    int threads = cpAesTeamSize(ctx, segments);
    cpTeamBlocks registers;
    // The slots are obtained before any output, so a failure here leaves pDst untouched.
    if (!cpTeamBlocksOpen(&registers, threads))
        return qelStsMemAllocErr;
    CfbJob job = {cpAesForwardCipher(ctx), pSrc, pDst, pIV, cfbBlkSize, registers.slots};
    cpRunTeam(threads, segments, &job, captureRegisters, decryptSegments);
    cpTeamBlocksClose(&registers);
    return qelStsNoErr;
}

/* OFB is its own inverse: both exports run this and write the last register back to pIV. */
static QelStatusCode processOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    const cpAesCtx* ctx = nullptr;
    QelStatusCode sts = checkArgs(pSrc, pDst, len, ofbBlkSize, pCtx, pIV, qelStsOFBSizeErr, &ctx);
    if (sts != qelStsNoErr)
        return sts;
    cpBlockCipher cipher = cpAesForwardCipher(ctx);
    uint8_t reg[AES_BLOCK_SIZE];
    memcpy(reg, pIV, AES_BLOCK_SIZE);
    cpProcessOFB(&cipher, pSrc, pDst, len, ofbBlkSize, reg);
    // Handing the register back lets a following call with the same pIV carry on the key stream.
    memcpy(pIV, reg, AES_BLOCK_SIZE);
    return qelStsNoErr;
}

QelStatusCode qelsAESEncryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return processOFB(pSrc, pDst, len, ofbBlkSize, pCtx, pIV);
}

QelStatusCode qelsAESDecryptOFB(const uint8_t* pSrc, uint8_t* pDst, int len, int ofbBlkSize, const QelsAESSpec* pCtx,
                                uint8_t* pIV)
{
    return processOFB(pSrc, pDst, len, ofbBlkSize, pCtx, pIV);
}
