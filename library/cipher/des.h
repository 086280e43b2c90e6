/* The DES key context, its block function and the triple-DES block functions in the form of the
 * shared modes.
 *
 * Round keys are kept in the order the round reads them. A 48-bit subkey is cut into eight
 * 6-bit groups, one per S-box, the first subkey bit of a group in bit 0 of its byte; the bytes
 * are stored in S-box order 1, 3, 5, 7, 2, 4, 6, 8, so that word 0 of a round key (bytes 0-3,
 * little endian) carries the odd S-boxes and word 1 the even ones. */
#ifndef QEL_CIPHER_DES_H
#define QEL_CIPHER_DES_H

#include <stddef.h>
#include <stdint.h>
#include "frame/internal.h"
#include "qelcp/des.h"
#include "cipher/cipher_modes.h"

#define DES_CTX_ID 0x20444553u
#define DES_CTX_ALIGN 8
#define DES_ROUNDS 16
#define DES_BLOCK_SIZE 8

/* One round key: the two words of grouped subkey bytes. */
typedef uint32_t cpDesRoundKey[2];

/* 264 bytes; the packed image is this record byte for byte. */
struct _cpDesCtx {
    uint32_t id;
    uint32_t reserved;                      /* not set by Init; Pack and Unpack copy it as found */
    cpDesRoundKey encKeys[DES_ROUNDS];      /* round keys 1 to 16 */
    cpDesRoundKey decKeys[DES_ROUNDS];      /* round keys 16 to 1 */
};
typedef struct _cpDesCtx cpDesCtx;
static_assert(sizeof(cpDesCtx) == 264 && offsetof(cpDesCtx, decKeys) == 136, "the 264-byte packed image");

/* Caller bytes for a context: the record plus room to align it. */
#define DES_CTX_BUFFER_SIZE ((int)(sizeof(cpDesCtx) + DES_CTX_ALIGN - 1))

QEL_INLINE cpDesCtx* cpDesCtxAt(void* p) { return cpAlignPtr<cpDesCtx>(p, DES_CTX_ALIGN); }
QEL_INLINE const cpDesCtx* cpDesCtxAt(const void* p) { return cpAlignPtr<cpDesCtx>(p, DES_CTX_ALIGN); }
QEL_INLINE bool cpDesCtxValid(const cpDesCtx* ctx) { return ctx->id == DES_CTX_ID; }

/* The S-boxes and the permutation P in the form the round scans: words 0-127 hold, per S-box,
 * its 64 four-bit outputs as bytes (bit 0 the first output bit) indexed by the six input bits
 * (bit 0 the first); words 128-255 hold, per S-box, the P-permuted image of each of its 16
 * outputs as a 32-bit half-block. */
struct cpDesSpBox {
    uint32_t w[256];
};
extern const cpDesSpBox DESspbox;

/* The key schedule of an 8-byte key: writes both round-key arrays of the record, encryption
 * round keys 1 to 16 and their reverse (not the id). */
void SetKey_DES(const uint8_t* pKey, cpDesCtx* ctx);

/* One DES encryption (or, with the reversed keys, decryption) of the block held as a 64-bit
 * value: bytes 0-3 little endian in the low half, bytes 4-7 in the high half. Every S-box and
 * P lookup scans its whole table group, so nothing is read at an address that depends on the
 * key or the data. */
uint64_t Cipher_DES(uint64_t block, const cpDesRoundKey* pRoundKeys, const cpDesSpBox* pTable);

/* Triple DES over whole 8-byte blocks: each block runs the DES block function of Cipher_DES
 * three times (ECB and CBC decryption two blocks side by side), with the three round-key arrays
 * in the order applied and the table (DESspbox): for encryption key 1's encryption, key 2's
 * decryption and key 3's encryption keys, for decryption key 3's decryption, key 2's encryption
 * and key 1's decryption keys. Source and destination need no alignment and may be the same
 * buffer (other overlaps are not supported).
 *   ECB_TDES: every block on its own, either direction.
 *   EncryptCBC_TDES: chained from pIV, which is not written.
 *   DecryptCBC_TDES: chained from pChain, which is left at the last ciphertext block; each
 *   ciphertext block is read before its plaintext is written. */
void ECB_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, const cpDesRoundKey* pKeys1,
              const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3, const cpDesSpBox* pTable);
void EncryptCBC_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, const uint8_t* pIV,
                     const cpDesRoundKey* pKeys1, const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3,
                     const cpDesSpBox* pTable);
void DecryptCBC_TDES(const uint8_t* pSrc, uint8_t* pDst, int blocks, uint8_t* pChain,
                     const cpDesRoundKey* pKeys1, const cpDesRoundKey* pKeys2, const cpDesRoundKey* pKeys3,
                     const cpDesSpBox* pTable);

/* The three round-key arrays of one direction, in the order applied. */
struct cpTdesKeys {
    const cpDesRoundKey* stage[3];
};

/* The three contexts as the shared modes take a block cipher: 8-byte blocks, one thread per
 * 16 units, ECB and CBC through the loops above. The record points into the key sets, which
 * must outlive it. */
cpBlockCipher cpTdesCipher(cpTdesKeys* pEnc, cpTdesKeys* pDec, const cpDesCtx* ctx1, const cpDesCtx* ctx2,
                           const cpDesCtx* ctx3);

#endif
