/* The block functions that qelsAESInit installs, and the basis change of its round keys. */
#ifndef QEL_CIPHER_AES_BLOCK_H
#define QEL_CIPHER_AES_BLOCK_H

#include <stdint.h>

extern "C" {
void SafeEncrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
void SafeDecrypt_RIJ128(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                        const void* pTable);
/* The same block functions over `blocks` consecutive blocks, several at a time. */
void SafeEncryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys);
void SafeDecryptBlocks_RIJ128(const uint8_t* pIn, uint8_t* pOut, int blocks, int rounds, const uint32_t* pKeys);
/* Each of the 16 bytes from the AES field basis to the composite basis; out may equal in. */
void TransformNative2Composite(uint8_t* pOut, const uint8_t* pIn);
}

#endif
