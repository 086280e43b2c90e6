/* The AES-GCM context and the GHASH kernels it reaches through its function pointers. */
#ifndef QEL_CIPHER_AES_GCM_H
#define QEL_CIPHER_AES_GCM_H

#include <stddef.h>
#include <stdint.h>
#include "cipher/aes_context.h"

#define AES_GCM_CTX_ID 0x4B61737Cu
#define GHASH_TABLE_SIZE 2048

/* Message states: 0 after Init or Reset, 1 IV open, 2 AAD open, 3 text open. */
enum { GCM_STATE_RESET = 0, GCM_STATE_IV = 1, GCM_STATE_AAD = 2, GCM_STATE_TEXT = 3 };

/* SP 800-38D: at most 2^39 - 256 bits of text under one IV, so that the 32-bit block counter
 * never comes back to J0 or to a value already used. */
#define GCM_MAX_TEXT_BYTES (((uint64_t)1 << 36) - 32)

struct _cpAesGcmCtx;
typedef struct _cpAesGcmCtx cpAesGcmCtx;

/* X = X * H, with H the key of `table`; X needs no alignment. */
typedef void (*cpGcmMulFn)(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction);
/* For each 16-byte block B of src: hash = (hash XOR B) * H; len is a positive multiple of 16. */
typedef void (*cpGcmAuthFn)(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                            const uint16_t* pReduction);
/* Whole blocks of text (len a positive multiple of 16) through counter mode and GHASH. */
typedef void (*cpGcmBulkFn)(uint8_t* pDst, const uint8_t* pSrc, int len, cpAesGcmCtx* ctx);

/* Every 16-byte block is in GCM byte order (byte 0 first); the counter block's last four bytes
 * are its big-endian 32-bit counter. 2736 bytes in the 32-bit build. */
struct alignas(16) _cpAesGcmCtx {
    uint32_t id;
    int32_t state;
    uint64_t ivLen;   /* bytes of IV taken */
    uint64_t aadLen;  /* bytes of AAD taken */
    uint64_t textLen; /* bytes of text taken */
    int32_t partial;  /* 0 to 15: bytes in the open block of the current stream */
    alignas(16) uint8_t counter[16]; /* while the IV is open: its GHASH; then J0, J0 + 1, ... */
    uint8_t encJ0[16];     /* E_K(J0), XORed into the tag */
    uint8_t keystream[16]; /* E_K(counter): the key stream of the current or next text block */
    uint8_t hash[16];      /* GHASH over AAD and ciphertext */
    cpGcmMulFn mul;
    cpGcmAuthFn auth;
    cpGcmBulkFn encrypt;
    cpGcmBulkFn decrypt;
    alignas(16) cpAesCtx aes;
    alignas(16) uint8_t table[GHASH_TABLE_SIZE]; /* multiples of H = E_K(0^128) */
};

#if defined(__i386__)
static_assert(sizeof(cpAesGcmCtx) == 2736, "the 32-bit record is 2736 bytes");
#endif

#define AES_GCM_CTX_ALIGN 16
#define AES_GCM_CTX_BUFFER_SIZE ((int)(sizeof(cpAesGcmCtx) + AES_GCM_CTX_ALIGN - 1))

/* x^8 folding constants of the table multiplication: entry z holds the two bytes that byte z,
 * shifted out of byte 15, folds into bytes 0 and 1 (block byte 0 in the low half). The GCM code
 * passes it to the kernels, whose constant-time forms fold with shifts and do not read it. */
extern const uint16_t AesGcmConst_table[256];

extern "C" {
/* The 2 KB table of H (ghash_table.cpp): eight sub-tables T0..T7 of 16 entries; T(4+i)[n] and
 * Ti[n] are the multiples of H by the nibble polynomial n placed at x^(32i) and x^(32i+4). pH
 * may lie at the start of pTable. The kernels read no entry at an address that depends on the
 * data (or on H): see ghash.<level>.cpp. */
void AesGcmPrecompute_table2K(uint8_t* pTable, const uint8_t* pH);
/* What differs between processor builds (ghash.<level>.cpp). */
void AesGcmMulGcm_table2K(uint8_t* pX, const uint8_t* pTable, const uint16_t* pReduction);
void AesGcmAuth_table2K(uint8_t* pHash, const uint8_t* pSrc, int len, const uint8_t* pTable,
                        const uint16_t* pReduction);
}

#endif
