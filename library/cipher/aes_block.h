/* What each build supplies for AES beside the common key schedule and modes
 * (aes_block.ssse3.cpp in the SSSE3 build, variants/sse2/aes_block.cpp in the SSE2 build): the
 * block functions in their one-block, many-block, counter and CBC forms, the form of the round
 * keys they take, and the S-box of the key expansion. Every function takes round keys, data and
 * a count, never the key context, and calls nothing of the mode layer. Round keys are 16-byte
 * aligned (the SSE2 build reads them unaligned), rounds is 10, 12 or 14; in and out need no
 * alignment and may be the same block, other overlaps are not supported. */
#ifndef QEL_CIPHER_AES_BLOCK_H
#define QEL_CIPHER_AES_BLOCK_H

#include <stdint.h>

extern "C" {
/* One 16-byte block: in and out may be the same and need no alignment; keys are the schedule in
 * the build's form, rounds its round count; the table is the one the build's set names. */
typedef void (*cpAesBlockFn)(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                             const void* pTable);

/* What the key context holds and what every call of its block functions passes, as this build
 * chooses: the one-block functions Init installs, the table each of them is given, and whether
 * decryption runs on the encryption schedule (else on the decryption schedule). */
typedef struct {
    cpAesBlockFn encrypt;
    cpAesBlockFn decrypt;
    const void* encryptTable;
    const void* decryptTable;
    int decryptWithEncKeys;
} cpAesBlockSet;
extern const cpAesBlockSet cpAesBlocks;

/* The one-block functions of the SSSE3 build (composite field, null table) ... */
void SafeEncrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
void SafeDecrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
/* ... and of the SSE2 build (row-ordered state, both directions on the encryption schedule,
 * S-box tables scanned whole; the table argument is not read). */
void Safe2Encrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                         const void* pTable);
void Safe2Decrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                         const void* pTable);

/* The block functions over `blocks` consecutive blocks, several at a time where the build can. */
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

/* Each of the 16 bytes from the AES field basis to the composite basis; out may equal in
 * (SSSE3 build). */
void TransformNative2Composite(uint8_t* pOut, const uint8_t* pIn);
/* Round keys 0 to rounds, in place, from the FIPS-197 form into the form the block functions
 * take (the SSE2 build converts the encryption schedule only). */
void ConvertRoundKeys_RIJ128(uint32_t* pEncKeys, uint32_t* pDecKeys, int rounds);
/* The AES S-box applied to each byte of w, without a table read at a byte-dependent address. */
uint32_t SubWord_RIJ128(uint32_t w);
}

#endif
