/*
 * Runs CFB, OFB and CTR on the calling thread, using the cipher's forward direction even to
 * decrypt. Each feedback step encrypts the register, XORs the result into one segment and shifts
 * the register by what that mode feeds back. CTR encrypts successive counter blocks instead. The
 * register and the counter are the caller's memory and are updated in place, so they carry the
 * chaining state out of the call.
 */
#include <string.h>
#include "cipher/cipher_blocks.h"
#include "cipher/cipher_stream_modes.h"

/* Drops the first segSize bytes of the register and appends the segment. */
static inline void shiftRegister(uint8_t* reg, int blockSize, const uint8_t* segment, int segSize)
{
    // The two ranges overlap when segSize is under half the block, hence memmove; a full-block
    // segment moves nothing and replaces the whole register.
    memmove(reg, reg + segSize, (size_t)(blockSize - segSize));
    memcpy(reg + blockSize - segSize, segment, (size_t)segSize);
}

void cpEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    uint8_t k[CP_MAX_BLOCK_SIZE];
    for (int i = 0; i < len; i += segSize) {
        pCipher->encrypt(pCipher->key, pRegister, k);
        cpXorBytes(pDst + i, pSrc + i, k, segSize);
        // The segment fed back is the ciphertext just written, read from pDst, so an in-place call
        // needs no saved copy here.
        shiftRegister(pRegister, pCipher->blockSize, pDst + i, segSize);
    }
}

void cpDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    uint8_t k[CP_MAX_BLOCK_SIZE], c[CP_MAX_BLOCK_SIZE];
    for (int i = 0; i < len; i += segSize) {
        pCipher->encrypt(pCipher->key, pRegister, k);
        memcpy(c, pSrc + i, (size_t)segSize); /* before the write, for in-place calls */
        cpXorBytes(pDst + i, c, k, segSize);
        shiftRegister(pRegister, pCipher->blockSize, c, segSize);
    }
}

void cpProcessOFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister)
{
    uint8_t k[CP_MAX_BLOCK_SIZE];
    for (int i = 0; i < len; i += segSize) {
        pCipher->encrypt(pCipher->key, pRegister, k);
        cpXorBytes(pDst + i, pSrc + i, k, segSize);
        shiftRegister(pRegister, pCipher->blockSize, k, segSize);
    }
}

/* Adds k at the bottom of the counter field, byte by byte from the last byte up to the byte
 * that holds the field's top bit; stops early once nothing is left to add. */
static inline void addToCounter(uint8_t* pCounter, int blockSize, int ctrBits, uint64_t k)
{
    // With 16-byte blocks and ctrBits 12, prefixBits is 116, top is 14 and topMask 0x0F: byte 15
    // and the low half of byte 14 count. A carry out of them is dropped, so 0x0FFF plus 1 gives
    // 0x0000.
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

void cpAddToCounter(uint8_t* pCounter, int blockSize, int ctrBits, uint64_t k)
{
    addToCounter(pCounter, blockSize, ctrBits, k);
}

#define CTR_BATCH_BLOCKS 8

void cpProcessCTR(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter,
                  int ctrBits)
{
    const int bs = pCipher->blockSize;
    int i = 0;
    if (pCipher->encryptBlocks) {
        /* Counter blocks first, then one call over all of them. */
        uint8_t counters[CTR_BATCH_BLOCKS * CP_MAX_BLOCK_SIZE];
        // Takes full batches only: with 16-byte blocks, 300 bytes make two batches, and the loop
        // below handles the last 44 as two blocks and 12 bytes.
        for (; len - i >= CTR_BATCH_BLOCKS * bs; i += CTR_BATCH_BLOCKS * bs) {
            for (int j = 0; j < CTR_BATCH_BLOCKS; j++) {
                memcpy(counters + j * bs, pCounter, (size_t)bs);
                addToCounter(pCounter, bs, ctrBits, 1);
            }
            pCipher->encryptBlocks(pCipher->key, counters, counters, CTR_BATCH_BLOCKS);
            cpXorBytes(pDst + i, pSrc + i, counters, CTR_BATCH_BLOCKS * bs);
        }
    }
    uint8_t k[CP_MAX_BLOCK_SIZE];
    for (; i < len; i += bs) {
        pCipher->encrypt(pCipher->key, pCounter, k);
        cpXorBytes(pDst + i, pSrc + i, k, len - i < bs ? len - i : bs);
        addToCounter(pCounter, bs, ctrBits, 1);
    }
}
