/* The AES-CMAC context, which AES-SIV also runs on contexts of its own. */
#ifndef QEL_CIPHER_AES_CMAC_H
#define QEL_CIPHER_AES_CMAC_H

#include <stdint.h>
#include "cipher/aes_context.h"

#define AES_CMAC_CTX_ID 0x434D4143u

struct alignas(16) _cpAesCmacCtx {
    uint32_t id;
    int32_t buffered; /* 0 to 16 bytes in `block`; the last block is always held back */
    alignas(16) uint8_t k1[16];
    uint8_t k2[16];
    uint8_t block[16];
    uint8_t mac[16]; /* CBC-MAC of the blocks before the held-back one */
    alignas(16) cpAesCtx aes;
};
typedef struct _cpAesCmacCtx cpAesCmacCtx;
#if defined(__i386__)
static_assert(sizeof(cpAesCmacCtx) == 640, "the 32-bit record is 640 bytes");
#endif

#define AES_CMAC_CTX_ALIGN 16
#define AES_CMAC_CTX_BUFFER_SIZE ((int)(sizeof(cpAesCmacCtx) + AES_CMAC_CTX_ALIGN - 1))

/* out = in * x in GF(2^128) with the block read as a big-endian number (CMAC's and S2V's
 * doubling); the reduction is chosen by mask. out may equal in. */
void cpAesCmacDouble(uint8_t* out, const uint8_t* in);

#endif
