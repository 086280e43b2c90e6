/* What each build supplies for AES beside the common key schedule and modes (aes_block.ssse3.cpp
 * in the SSSE3 build): the block functions in their one-block, many-block, counter and CBC
 * forms, the form of the round keys they take, and the S-box of the key expansion. Every
 * function takes round keys, data and a count, never the key context, and calls nothing of the
 * mode layer. Round keys are 16-byte aligned, rounds is 10, 12 or 14; in and out need no
 * alignment and may be the same block, other overlaps are not supported. */
#ifndef QEL_CIPHER_AES_BLOCK_H
#define QEL_CIPHER_AES_BLOCK_H

#include <stdint.h>

extern "C" {
/* One block (the cpAesBlockFn that Init installs); the table pointer is not used. */
void SafeEncrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
void SafeDecrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
/* The same block functions over `blocks` consecutive blocks, several at a time. */
void SafeEncryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys);
void SafeDecryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys);
/* CTR over whole blocks: the 16-byte counter block (big endian, its low ctrBits bits counting
 * modulo 2^ctrBits) is advanced by one per block and left at the next unused value. */
void SafeEncryptCTR_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys,
                           uint8_t* pCounter, int ctrBits);
/* CBC decryption of whole blocks: pChain holds the block before the first one (the IV) and is
 * left at the last ciphertext block; out may equal in. */
void SafeDecryptCBC_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys,
                           uint8_t* pChain);

/* Each of the 16 bytes from the AES field basis to the composite basis; out may equal in. */
void TransformNative2Composite(uint8_t* pOut, const uint8_t* pIn);
/* Round keys 0 to rounds of both schedules, in place, from the FIPS-197 form into the form the
 * block functions take. */
void ConvertRoundKeys_RIJ128(uint32_t* pEncKeys, uint32_t* pDecKeys, int rounds);
/* The AES S-box applied to each byte of w, without a table read at a byte-dependent address. */
uint32_t SubWord_RIJ128(uint32_t w);
}

#endif
