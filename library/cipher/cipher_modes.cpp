/* The modes of every block cipher, serial and split over OpenMP teams. A team gives each of its
 * threads a consecutive share of the units; the chaining value a share starts from (CBC and
 * CFB decryption) is read by the master thread before any thread writes output, and a CTR
 * share computes its first counter from the caller's, so every split gives the serial output,
 * in place too. Blocks and keystream derived from the data are wiped before return. */
#include <string.h>
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_modes.h"
#include "cipher/cipher_team.h"
#include "frame/constant_time.h"
#include "frame/internal.h"

int cpCipherTeamSize(const cpBlockCipher* pCipher, int units)
{
    if (pCipher->unitsPerThread <= 0)
        return 1;
    int want = units / pCipher->unitsPerThread;
    if (want < 1)
        want = 1;
    const int enabled = qelcpGetEnabledNumThreads();
    return want < enabled ? want : enabled;
}

namespace {

/* What the threads of one call share. */
struct ModeJob {
    const cpBlockCipher* cipher;
    const uint8_t* src;
    uint8_t* dst;
    const uint8_t* iv;          /* CBC, CFB: the caller's; CTR: the first counter block */
    int unitSize;               /* bytes per unit: the block size, or the CFB segment */
    int ctrBits;
    uint8_t (*chain)[16];       /* CBC and CFB decryption: the value each share starts from */
};

/* ECB */

void encryptShare(void* pJob, int first, int count, int)
{
    const ModeJob* job = (const ModeJob*)pJob;
    const cpBlockCipher* c = job->cipher;
    const size_t offset = (size_t)first * c->blockSize;
    c->encryptBlocks(job->src + offset, job->dst + offset, count, c->rounds, c->encKeys);
}

void decryptShare(void* pJob, int first, int count, int)
{
    const ModeJob* job = (const ModeJob*)pJob;
    const cpBlockCipher* c = job->cipher;
    const size_t offset = (size_t)first * c->blockSize;
    c->decryptBlocks(job->src + offset, job->dst + offset, count, c->rounds, c->decKeys);
}

void runECB(const cpBlockCipher* c, const uint8_t* pSrc, uint8_t* pDst, int len, cpTeamWorkFn work)
{
    const int blocks = len / c->blockSize;
    ModeJob job = {c, pSrc, pDst, nullptr, c->blockSize, 0, nullptr};
    cpRunTeam(cpCipherTeamSize(c, blocks), blocks, &job, nullptr, work);
}

/* CBC and CFB decryption: the chaining value of every share, in a table of one entry per
 * thread. Share k > 0 starts after unit k * perThread - 1; its chaining value is the blockSize
 * source bytes that end there (a share holds at least unitsPerThread units, which the cipher
 * sets to cover a block even with one-byte CFB segments). */
void captureChain(void* pJob, int teamSize, int perThread)
{
    ModeJob* job = (ModeJob*)pJob;
    const int bs = job->cipher->blockSize;
    memcpy(job->chain[0], job->iv, (size_t)bs);
    for (int k = 1; k < teamSize; k++)
        memcpy(job->chain[k], job->src + (size_t)k * perThread * job->unitSize - bs, (size_t)bs);
}

/* Runs `work` over the units with the chaining table of the team the record's rule gives. */
QelStatusCode runChained(ModeJob* job, int units, cpTeamWorkFn work)
{
    const int threads = cpCipherTeamSize(job->cipher, units);
    cpTeamBlocks table;
    if (!cpTeamBlocksOpen(&table, threads))
        return qelStsMemAllocErr;
    job->chain = table.slots;
    cpRunTeam(threads, units, job, captureChain, work);
    cpTeamBlocksClose(&table);
    return qelStsNoErr;
}

/* CBC decryption of whole blocks through the decryption of many blocks: each batch of
 * ciphertext is kept before its plaintext is written, so out may equal in. */
#define CBC_BATCH_BLOCKS 8

void decryptCbcBlocks(const cpBlockCipher* c, const uint8_t* pIn, uint8_t* pOut, int blocks, uint8_t* pChain)
{
    if (c->decryptCbc) {
        c->decryptCbc(pIn, pOut, blocks, c->rounds, c->decKeys, pChain);
        return;
    }
    const int bs = c->blockSize;
    uint8_t saved[CBC_BATCH_BLOCKS * CP_MAX_BLOCK_SIZE];
    while (blocks > 0) {
        const int n = blocks < CBC_BATCH_BLOCKS ? blocks : CBC_BATCH_BLOCKS;
        const int bytes = n * bs;
        memcpy(saved, pIn, (size_t)bytes);
        c->decryptBlocks(pIn, pOut, n, c->rounds, c->decKeys);
        cpXorBytes(pOut, pOut, pChain, bs);
        cpXorBytes(pOut + bs, pOut + bs, saved, bytes - bs);
        memcpy(pChain, saved + bytes - bs, (size_t)bs);
        pIn += bytes;
        pOut += bytes;
        blocks -= n;
    }
}

void decryptCbcShare(void* pJob, int first, int count, int thread)
{
    const ModeJob* job = (const ModeJob*)pJob;
    const cpBlockCipher* c = job->cipher;
    const size_t offset = (size_t)first * c->blockSize;
    uint8_t chain[CP_MAX_BLOCK_SIZE];
    memcpy(chain, job->chain[thread], (size_t)c->blockSize);
    decryptCbcBlocks(c, job->src + offset, job->dst + offset, count, chain);
}

/* CFB */

/* Drops the first segSize bytes of the register and appends the segment. */
inline void shiftRegister(uint8_t* reg, int blockSize, const uint8_t* segment, int segSize)
{
    memmove(reg, reg + segSize, (size_t)(blockSize - segSize));
    memcpy(reg + blockSize - segSize, segment, (size_t)segSize);
}

/* CFB and OFB: the segment is XORed with the first segSize bytes of E(register), and the
 * register is shifted by what the mode feeds back: the ciphertext segment (CFB, kept before
 * the write when decrypting, for in-place calls) or the cipher output (OFB). */
enum Feedback { kCfbEncrypt, kCfbDecrypt, kOfb };

void runFeedback(const cpBlockCipher* c, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, uint8_t* reg,
                 Feedback mode)
{
    uint8_t k[CP_MAX_BLOCK_SIZE], saved[CP_MAX_BLOCK_SIZE];
    for (int i = 0; i < len; i += segSize) {
        c->encryptBlock(reg, k, c->rounds, c->encKeys);
        if (mode == kCfbDecrypt)
            memcpy(saved, pSrc + i, (size_t)segSize);
        cpXorBytes(pDst + i, pSrc + i, k, segSize);
        const uint8_t* fed = mode == kOfb ? k : mode == kCfbDecrypt ? saved : pDst + i;
        shiftRegister(reg, c->blockSize, fed, segSize);
    }
    cpCtWipe(k, sizeof k);
}

void decryptCfbShare(void* pJob, int first, int count, int thread)
{
    const ModeJob* job = (const ModeJob*)pJob;
    const size_t offset = (size_t)first * job->unitSize;
    cpDecryptCFB(job->cipher, job->src + offset, job->dst + offset, count * job->unitSize, job->unitSize,
                 job->chain[thread]);
}

/* CTR */

/* Adds k at the bottom of the counter field, byte by byte from the last byte up to the byte
 * that holds the field's top bit; stops early once nothing is left to add. */
inline void addToCounter(uint8_t* pCounter, int blockSize, int ctrBits, uint64_t k)
{
    const int prefixBits = 8 * blockSize - ctrBits;
    const int top = prefixBits / 8;
    const unsigned topMask = 0xFFu >> (prefixBits % 8);
    unsigned carry = 0;
    for (int i = blockSize - 1; i >= top && (k | carry); i--) {
        const unsigned mask = i == top ? topMask : 0xFFu;
        const unsigned sum = (pCounter[i] & mask) + (unsigned)(k & 0xFF) + carry;
        pCounter[i] = (uint8_t)((pCounter[i] & ~mask) | (sum & mask));
        carry = sum >> 8;
        k >>= 8;
    }
}

#define CTR_BATCH_BLOCKS 8

/* Whole blocks: the cipher's own counter kernel, or counter blocks made in batches and
 * encrypted by one call each. */
void ctrBlocks(const cpBlockCipher* c, const uint8_t* pIn, uint8_t* pOut, int blocks, uint8_t* pCounter,
               int ctrBits)
{
    if (c->encryptCtr) {
        c->encryptCtr(pIn, pOut, blocks, c->rounds, c->encKeys, pCounter, ctrBits);
        return;
    }
    const int bs = c->blockSize;
    uint8_t stream[CTR_BATCH_BLOCKS * CP_MAX_BLOCK_SIZE];
    while (blocks > 0) {
        const int n = blocks < CTR_BATCH_BLOCKS ? blocks : CTR_BATCH_BLOCKS;
        for (int j = 0; j < n; j++) {
            memcpy(stream + j * bs, pCounter, (size_t)bs);
            addToCounter(pCounter, bs, ctrBits, 1);
        }
        c->encryptBlocks(stream, stream, n, c->rounds, c->encKeys);
        cpXorBytes(pOut, pIn, stream, n * bs);
        pIn += n * bs;
        pOut += n * bs;
        blocks -= n;
    }
    cpCtWipe(stream, sizeof stream);
}

void ctrShare(void* pJob, int first, int count, int)
{
    const ModeJob* job = (const ModeJob*)pJob;
    const cpBlockCipher* c = job->cipher;
    const int bs = c->blockSize;
    uint8_t counter[CP_MAX_BLOCK_SIZE];
    memcpy(counter, job->iv, (size_t)bs);
    addToCounter(counter, bs, job->ctrBits, (uint64_t)first);
    const size_t offset = (size_t)first * bs;
    ctrBlocks(c, job->src + offset, job->dst + offset, count, counter, job->ctrBits);
}

}  // namespace

void cpModeEncryptECB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len)
{
    runECB(pCipher, pSrc, pDst, len, encryptShare);
}

void cpModeDecryptECB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len)
{
    runECB(pCipher, pSrc, pDst, len, decryptShare);
}

/* Serial by nature: each block is read back from dst as the next chaining value. */
void cpModeEncryptCBC(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, const uint8_t* pIV)
{
    const int bs = pCipher->blockSize;
    if (pCipher->encryptCbc) {
        pCipher->encryptCbc(pSrc, pDst, len / bs, pCipher->rounds, pCipher->encKeys, pIV);
        return;
    }
    uint8_t x[CP_MAX_BLOCK_SIZE];
    const uint8_t* prev = pIV;
    for (int i = 0; i < len; i += bs) {
        if (bs == 16)
            cpXorBlock16(x, pSrc + i, prev);
        else
            cpXorBytes(x, pSrc + i, prev, bs);
        pCipher->encryptBlock(x, pDst + i, pCipher->rounds, pCipher->encKeys);
        prev = pDst + i;
    }
    cpCtWipe(x, sizeof x);
}

QelStatusCode cpModeDecryptCBC(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len,
                               const uint8_t* pIV)
{
    ModeJob job = {pCipher, pSrc, pDst, pIV, pCipher->blockSize, 0, nullptr};
    return runChained(&job, len / pCipher->blockSize, decryptCbcShare);
}

void cpEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    runFeedback(pCipher, pSrc, pDst, len, segSize, pRegister, kCfbEncrypt);
}

void cpDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    runFeedback(pCipher, pSrc, pDst, len, segSize, pRegister, kCfbDecrypt);
}

void cpModeEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      const uint8_t* pIV)
{
    uint8_t reg[CP_MAX_BLOCK_SIZE];
    memcpy(reg, pIV, (size_t)pCipher->blockSize);
    cpEncryptCFB(pCipher, pSrc, pDst, len, segSize, reg);
}

QelStatusCode cpModeDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len,
                               int segSize, const uint8_t* pIV)
{
    ModeJob job = {pCipher, pSrc, pDst, pIV, segSize, 0, nullptr};
    return runChained(&job, len / segSize, decryptCfbShare);
}

void cpProcessOFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    runFeedback(pCipher, pSrc, pDst, len, segSize, pRegister, kOfb);
}

/* OFB from pIV, which receives the last register. */
static void cpModeOFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      uint8_t* pIV)
{
    uint8_t reg[CP_MAX_BLOCK_SIZE];
    memcpy(reg, pIV, (size_t)pCipher->blockSize);
    cpProcessOFB(pCipher, pSrc, pDst, len, segSize, reg);
    memcpy(pIV, reg, (size_t)pCipher->blockSize);
    cpCtWipe(reg, sizeof reg);
}

void cpModeCTR(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter,
               int ctrBits)
{
    const int bs = pCipher->blockSize;
    const int blocks = len / bs;
    const int wholeLen = blocks * bs;
    uint8_t counter[CP_MAX_BLOCK_SIZE];
    memcpy(counter, pCounter, (size_t)bs);
    if (blocks > 0) {
        const int threads = cpCipherTeamSize(pCipher, blocks);
        if (threads == 1) {
            ctrBlocks(pCipher, pSrc, pDst, blocks, counter, ctrBits);
        } else {
            ModeJob job = {pCipher, pSrc, pDst, pCounter, bs, ctrBits, nullptr};
            cpRunTeam(threads, blocks, &job, nullptr, ctrShare);
            addToCounter(counter, bs, ctrBits, (uint64_t)blocks);
        }
    }
    if (len > wholeLen) {
        uint8_t k[CP_MAX_BLOCK_SIZE];
        pCipher->encryptBlock(counter, k, pCipher->rounds, pCipher->encKeys);
        cpXorBytes(pDst + wholeLen, pSrc + wholeLen, k, len - wholeLen);
        addToCounter(counter, bs, ctrBits, 1);
        cpCtWipe(k, sizeof k); /* the unused tail of the keystream block too */
    }
    memcpy(pCounter, counter, (size_t)bs);
}

namespace {

/* The ids, when the cipher tests them at this point of the order; the record is built then. */
bool idsFailHere(cpIdCheckAt here, cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                 cpBlockCipher* pCipher)
{
    return here == idsAt && !pKind->cipherAt(pContexts, pCipher);
}

/* The checks every entry starts with: the pointers, the ids where the cipher tests them before
 * the lengths, and the length. */
QelStatusCode checkPointersAndLength(cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                                     cpBlockCipher* pCipher, const uint8_t* pSrc, const uint8_t* pDst,
                                     bool hasIV, const uint8_t* pIV, int len)
{
    if (!pContexts)
        return qelStsNullPtrErr;
    if (idsFailHere(cpIdsBeforeData, idsAt, pKind, pContexts, pCipher))
        return qelStsContextMatchErr;
    if (!pSrc || (hasIV && !pIV) || !pDst)
        return qelStsNullPtrErr;
    if (idsFailHere(cpIdsAfterPointers, idsAt, pKind, pContexts, pCipher))
        return qelStsContextMatchErr;
    if (len <= 0)
        return qelStsLengthErr;
    return qelStsNoErr;
}

}  // namespace

QelStatusCode cpModeRunChecked(cpModeOp op, cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                               const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, const uint8_t* pIV,
                               uint8_t* pNextIV)
{
    cpBlockCipher cipher;
    const QelStatusCode sts =
        checkPointersAndLength(idsAt, pKind, pContexts, &cipher, pSrc, pDst, op >= cpOpEncryptCBC, pIV, len);
    if (sts != qelStsNoErr)
        return sts;
    if (segSize < 1 || segSize > pKind->blockSize)
        return op == cpOpOFB ? qelStsOFBSizeErr : qelStsCFBSizeErr;
    if (len % segSize)
        return qelStsUnderRunErr;
    if (idsFailHere(cpIdsLast, idsAt, pKind, pContexts, &cipher))
        return qelStsContextMatchErr;

    switch (op) {
    case cpOpEncryptECB: cpModeEncryptECB(&cipher, pSrc, pDst, len); break;
    case cpOpDecryptECB: cpModeDecryptECB(&cipher, pSrc, pDst, len); break;
    case cpOpEncryptCBC: cpModeEncryptCBC(&cipher, pSrc, pDst, len, pIV); break;
    case cpOpDecryptCBC: return cpModeDecryptCBC(&cipher, pSrc, pDst, len, pIV);
    case cpOpEncryptCFB: cpModeEncryptCFB(&cipher, pSrc, pDst, len, segSize, pIV); break;
    case cpOpDecryptCFB: return cpModeDecryptCFB(&cipher, pSrc, pDst, len, segSize, pIV);
    case cpOpOFB: cpModeOFB(&cipher, pSrc, pDst, len, segSize, pNextIV); break;
    }
    return qelStsNoErr;
}

QelStatusCode cpModeCtrChecked(cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                               const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter, int ctrBits)
{
    cpBlockCipher cipher;
    const QelStatusCode sts =
        checkPointersAndLength(idsAt, pKind, pContexts, &cipher, pSrc, pDst, true, pCounter, len);
    if (sts != qelStsNoErr)
        return sts;
    if (ctrBits < 1 || ctrBits > 8 * pKind->blockSize)
        return qelStsCTRSizeErr;
    if (idsFailHere(cpIdsLast, idsAt, pKind, pContexts, &cipher))
        return qelStsContextMatchErr;

    cpModeCTR(&cipher, pSrc, pDst, len, pCounter, ctrBits);
    return qelStsNoErr;
}
