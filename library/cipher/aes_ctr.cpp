/* AES in counter mode with a counter field of 1 to 128 bits; whole blocks may be split over a
 * team, each thread starting from its own counter value. */
#include <string.h>
#include "cipher/aes_context.h"
#include "cipher/cipher_team.h"

namespace {

// Counter mode is the same operation in both directions, so both exports run processCTR. It
// handles the whole blocks on the calling thread or over a team, then a tail shorter than 16
// bytes, and finally stores the counter in pCtrValue. Team shares need nothing from each other:
// each derives its counter from the common start value and the index of its first block.
struct CtrJob {
    const cpAesCtx* ctx;
    const uint8_t* src;
    uint8_t* dst;
    const uint8_t* counter0;
    int ctrBits;
};

void encryptCounterBlocks(void* pJob, int first, int count, int)
{
    const CtrJob* job = (const CtrJob*)pJob;
    uint8_t counter[AES_BLOCK_SIZE];
    memcpy(counter, job->counter0, AES_BLOCK_SIZE);
    // For a start value of 5, a share beginning at block 64 starts with counter 69.
    cpAddToCounter(counter, AES_BLOCK_SIZE, job->ctrBits, (uint64_t)first);
    size_t offset = (size_t)first * AES_BLOCK_SIZE;
    cpAesEncryptCTRBlocks(job->ctx, job->src + offset, job->dst + offset, count, counter, job->ctrBits);
}

QelStatusCode processCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx, uint8_t* pCtrValue,
                         int ctrNumBitSize)
{
    if (!pSrc || !pDst || !pCtx || !pCtrValue)
        return qelStsNullPtrErr;
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return qelStsContextMatchErr;
    if (len <= 0)
        return qelStsLengthErr;
    if (ctrNumBitSize < 1 || ctrNumBitSize > 128)
        return qelStsCTRSizeErr;

    // A len of 40 gives 2 whole blocks, a wholeLen of 32 and a tail of 8 bytes.
    const int blocks = len / AES_BLOCK_SIZE;
    const int wholeLen = blocks * AES_BLOCK_SIZE;
    // The threads read start, which stays fixed, while counter moves on to the value for the tail
    // and the next call.
    uint8_t start[AES_BLOCK_SIZE], counter[AES_BLOCK_SIZE];
    memcpy(start, pCtrValue, AES_BLOCK_SIZE);
    memcpy(counter, pCtrValue, AES_BLOCK_SIZE);
    CtrJob job = {ctx, pSrc, pDst, start, ctrNumBitSize};
    if (blocks > 0) {
        int threads = cpAesTeamSize(ctx, blocks);
        if (threads == 1) {
            cpAesEncryptCTRBlocks(ctx, pSrc, pDst, blocks, counter, ctrNumBitSize);
        } else {
            cpRunTeam(threads, blocks, &job, nullptr, encryptCounterBlocks);
            // The threads advanced only their own copies, so without this step the tail would
            // reuse the first block's key stream.
            cpAddToCounter(counter, AES_BLOCK_SIZE, ctrNumBitSize, (uint64_t)blocks);
        }
    }
    /* A partial block uses the next counter value and discards the rest of its keystream. */
    if (len > wholeLen) {
        cpBlockCipher cipher = cpAesForwardCipher(ctx);
        cpProcessCTR(&cipher, pSrc + wholeLen, pDst + wholeLen, len - wholeLen, counter, ctrNumBitSize);
    }
    // The rest of a partial block's key stream is gone, so a message can be continued only after a
    // call whose len was a multiple of 16.
    memcpy(pCtrValue, counter, AES_BLOCK_SIZE);
    return qelStsNoErr;
}

}  // namespace

QelStatusCode qelsAESEncryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return processCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}

QelStatusCode qelsAESDecryptCTR(const uint8_t* pSrc, uint8_t* pDst, int len, const QelsAESSpec* pCtx,
                                uint8_t* pCtrValue, int ctrNumBitSize)
{
    return processCTR(pSrc, pDst, len, pCtx, pCtrValue, ctrNumBitSize);
}
