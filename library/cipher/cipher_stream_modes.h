/* The serial feedback and counter modes, written once for every block cipher of the library
 * (16-byte blocks of AES and SMS4, 8-byte blocks of triple DES). Each reaches the cipher only
 * through a forward block function and its key. */
#ifndef QEL_CIPHER_STREAM_MODES_H
#define QEL_CIPHER_STREAM_MODES_H

#include <stdint.h>

/* out = E(in) for one block of the cipher under pKey; out may equal in. */
typedef void (*cpBlockEncryptFn)(const void* pKey, const uint8_t* pIn, uint8_t* pOut);

/* The same over consecutive blocks, for ciphers that run several at once. */
typedef void (*cpBlocksEncryptFn)(const void* pKey, const uint8_t* pIn, uint8_t* pOut, int blocks);

struct cpBlockCipher {
    cpBlockEncryptFn encrypt;
    cpBlocksEncryptFn encryptBlocks; /* may be null */
    const void* key;
    int blockSize; /* 8 or 16 */
};

#define CP_MAX_BLOCK_SIZE 16

/* CFB with segments of segSize bytes (1 to the block size; len a multiple of it). pRegister is
 * the feedback register of blockSize bytes; it is advanced over the segments. In-place safe. */
void cpEncryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);
void cpDecryptCFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);

/* OFB, both directions: the register is fed with the cipher output and advanced. */
void cpProcessOFB(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, int segSize,
                  uint8_t* pRegister);

/* CTR over len bytes, a partial last block included; the counter block (blockSize bytes, big
 * endian, only its low ctrBits bits count) is advanced by one per block and left at the next
 * unused value. */
void cpProcessCTR(const cpBlockCipher* pCipher, const uint8_t* pSrc, uint8_t* pDst, int len, uint8_t* pCounter,
                  int ctrBits);

/* Adds k to the low ctrBits bits of the big-endian counter block, modulo 2^ctrBits; the bits
 * above them keep their value. */
void cpAddToCounter(uint8_t* pCounter, int blockSize, int ctrBits, uint64_t k);

#endif
