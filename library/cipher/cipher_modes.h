/* The confidentiality modes, written once for every block cipher of the library: AES and SMS4
 * (16-byte blocks) and triple DES (8-byte blocks). A cipher comes to them as a cpBlockCipher
 * record: its block functions, the round keys they take, its block size and its thread rule.
 * The modes reach the cipher through nothing else.
 *
 * The exports check their arguments through the checked entries at the end (each cipher in its
 * own order), which then call one driver below; the drivers take lengths that passed those
 * checks and cannot fail, except the two parallel decryptions, which may find no memory for the
 * chaining values of more than CP_TEAM_LOCAL_SLOTS threads. Source and destination may be the
 * same buffer in every mode; other overlaps are not supported. */
#ifndef QEL_CIPHER_MODES_H
#define QEL_CIPHER_MODES_H

#include <stdint.h>
#include "qelcp/core.h"

#define CP_MAX_BLOCK_SIZE 16

/* One block: out = E(in) (or D(in)) under pKeys; out may equal in. */
typedef void (*cpCipherBlockFn)(const uint8_t* pIn, uint8_t* pOut, int rounds, const void* pKeys);
/* `blocks` consecutive blocks, several at a time where the cipher can. */
typedef void (*cpCipherBlocksFn)(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys);
/* CTR over whole blocks: out = in XOR E(counter), the counter block (blockSize bytes, big endian,
 * its low ctrBits bits counting modulo 2^ctrBits) advanced by one per block and left at the
 * next unused value. */
typedef void (*cpCipherCtrFn)(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys,
                              uint8_t* pCounter, int ctrBits);
/* CBC decryption of whole blocks: pChain holds the block before the first one and is left at
 * the last ciphertext block; out may equal in. */
typedef void (*cpCipherCbcFn)(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const void* pKeys,
                              uint8_t* pChain);
/* CBC encryption of whole blocks from pIV, which is not written; out may equal in. */
typedef void (*cpCipherCbcEncryptFn)(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds,
                                     const void* pKeys, const uint8_t* pIV);

/* The four block functions are required; the counter and CBC kernels are optional. */
struct cpBlockCipher {
    int blockSize;         /* 8 or 16 */
    int rounds;            /* passed to every function; a cipher with a fixed count may ignore it */
    const void* encKeys;   /* round keys of the encryption functions */
    const void* decKeys;   /* round keys of the decryption functions */
    cpCipherBlockFn encryptBlock;
    cpCipherBlockFn decryptBlock;
    cpCipherBlocksFn encryptBlocks;
    cpCipherBlocksFn decryptBlocks;
    cpCipherCtrFn encryptCtr;   /* may be null: counter blocks go through encryptBlocks */
    cpCipherCbcFn decryptCbc;   /* may be null: decryptBlocks, then the chaining XOR */
    cpCipherCbcEncryptFn encryptCbc; /* may be null: encryptBlock block by block */
    /* ECB, CBC and CFB decryption and CTR run one thread per this many units (blocks, CFB
     * segments), at least one and at most the library's thread count; 0 keeps every mode
     * on the caller's thread. Otherwise at least blockSize, so that every share of one-byte
     * CFB segments starts a whole block into the data. */
    int unitsPerThread;
};

/* Threads the record's rule gives for `units` units. */
int cpCipherTeamSize(const cpBlockCipher* pCipher, int units);

/* ECB over len bytes (a multiple of the block size). */
void cpModeEncryptECB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len);
void cpModeDecryptECB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len);

/* CBC over len bytes (a multiple of the block size) from pIV, which is not written. Decryption
 * returns qelStsMemAllocErr, with nothing written, when its team has no chaining table. */
void cpModeEncryptCBC(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, const uint8_t* pIV);
QelStatusCode cpModeDecryptCBC(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len,
                               const uint8_t* pIV);

/* CFB with segments of segSize bytes (1 to the block size; len a multiple of it). The serial
 * forms advance the feedback register pRegister (blockSize bytes) over the segments; the mode
 * forms start from pIV and leave it unchanged, decryption with a team as the record says
 * (qelStsMemAllocErr as in CBC). */
void cpEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);
void cpDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);
void cpModeEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                      const uint8_t* pIV);
QelStatusCode cpModeDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len,
                               int segSize, const uint8_t* pIV);

/* OFB, both directions, on the caller's thread: the register is fed with the cipher output and
 * advanced over the segments. */
void cpProcessOFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);

/* CTR over len bytes (any positive length), both directions: whole blocks with a team as the
 * record says, then a partial block that uses one whole counter value and discards the rest of
 * its keystream. The counter block (blockSize bytes, big endian, only its low ctrBits bits
 * count) is left at the next unused value. */
void cpModeCTR(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter,
               int ctrBits);

/* The checked entries of the exports. A cipher hands in pContexts, its own view of the export's
 * context arguments (null when any of them is null), with a cpModeKind that reads it; the entry
 * tests, in this order, returning the first failing check's status with nothing written:
 *   - the context pointers (qelStsNullPtrErr);
 *   - the contexts' ids (qelStsContextMatchErr), when idsAt is cpIdsBeforeData;
 *   - source, iv (every mode but ECB; CTR's counter block) and destination (qelStsNullPtrErr);
 *   - the ids, when idsAt is cpIdsAfterPointers;
 *   - the length (qelStsLengthErr);
 *   - ECB, CBC, CFB and OFB: the segment size (pass the block size for ECB and CBC;
 *     qelStsCFBSizeErr, for OFB qelStsOFBSizeErr), then the length's multiple of it
 *     (qelStsUnderRunErr); CTR: the counter size (qelStsCTRSizeErr);
 *   - the ids, when idsAt is cpIdsLast.
 * Then the mode runs over the cipher record: OFB writes its last register to pNextIV, CTR
 * advances pCounter. */
enum cpModeOp { cpOpEncryptECB, cpOpDecryptECB, cpOpEncryptCBC, cpOpDecryptCBC, cpOpEncryptCFB, cpOpDecryptCFB, cpOpOFB };
enum cpIdCheckAt { cpIdsBeforeData, cpIdsAfterPointers, cpIdsLast };

struct cpModeKind {
    int blockSize;
    /* The cipher record over the contexts; false, with nothing written, when an id is wrong. */
    bool (*cipherAt)(const void* pContexts, cpBlockCipher* pCipher);
};

QelStatusCode cpModeRunChecked(cpModeOp op, cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                               const uint8_t* pSrc, uint8_t* pDst, int len, int segSize, const uint8_t* pIV,
                               uint8_t* pNextIV);
QelStatusCode cpModeCtrChecked(cpIdCheckAt idsAt, const cpModeKind* pKind, const void* pContexts,
                               const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter, int ctrBits);

#endif
