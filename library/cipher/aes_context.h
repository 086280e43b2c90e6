/* The AES key context and the one place through which every AES mode reaches a block. */
#ifndef QEL_CIPHER_AES_CONTEXT_H
#define QEL_CIPHER_AES_CONTEXT_H

#include <stddef.h>
#include <stdint.h>
#include "frame/internal.h"
#include "qelcp/aes.h"
#include "cipher/aes_block.h"
#include "cipher/cipher_modes.h"

#define AES_CTX_ID 0x2052494Au
#define AES_CTX_ALIGN 16
#define AES_BLOCK_SIZE 16
#define AES_SCHEDULE_WORDS 64

/* 552 bytes in the 32-bit build; the packed image is this record byte for byte. */
struct _cpAesCtx {
    uint32_t id;
    int32_t keyWords;   /* Nk: 4, 6 or 8 */
    int32_t blockWords; /* Nb: always 4 */
    int32_t rounds;     /* Nr: 10, 12 or 14 */
    cpAesBlockFn encryptBlock;
    cpAesBlockFn decryptBlock;
    uint32_t reserved1;
    uint32_t reserved2;
#if UINTPTR_MAX > 0xFFFFFFFFu
    uint32_t alignSchedules[2]; /* 8-byte code addresses push the schedules off 16 */
#endif
    uint32_t encRoundKeys[AES_SCHEDULE_WORDS]; /* in the build's form (aes_block.h), round key 0 first */
    uint32_t decRoundKeys[AES_SCHEDULE_WORDS]; /* equivalent inverse cipher, round key 0 first */
    uint32_t hwFlag;   /* 0; the parallel modes size teams by it */
    uint32_t initDone; /* 1 after Init */
};
typedef struct _cpAesCtx cpAesCtx;

static_assert(offsetof(cpAesCtx, encRoundKeys) % 16 == 0, "schedules are read with aligned loads");
static_assert(offsetof(cpAesCtx, decRoundKeys) % 16 == 0, "schedules are read with aligned loads");
#if defined(__i386__)
static_assert(sizeof(cpAesCtx) == 552, "the 32-bit record is the 552-byte packed image");
static_assert(offsetof(cpAesCtx, encRoundKeys) == 32 && offsetof(cpAesCtx, hwFlag) == 544, "image layout");
#endif

/* Caller bytes for a context: the record plus room to align it. */
#define AES_CTX_BUFFER_SIZE ((int)(sizeof(cpAesCtx) + AES_CTX_ALIGN - 1))

QEL_INLINE cpAesCtx* cpAesCtxAt(void* p) { return cpAlignPtr<cpAesCtx>(p, AES_CTX_ALIGN); }
QEL_INLINE const cpAesCtx* cpAesCtxAt(const void* p) { return cpAlignPtr<cpAesCtx>(p, AES_CTX_ALIGN); }
QEL_INLINE bool cpAesCtxValid(const cpAesCtx* ctx) { return ctx->id == AES_CTX_ID; }

/* The schedule the build's decryption functions take (cpAesBlocks). */
QEL_INLINE const uint32_t* cpAesDecryptKeys(const cpAesCtx* ctx)
{
    return cpAesBlocks.decryptWithEncKeys ? ctx->encRoundKeys : ctx->decRoundKeys;
}

/* Every mode and scheme encrypts or decrypts blocks only through this helper and cpAesCipher:
 * the schedule and table each block function is given are chosen here, as the build's
 * cpAesBlocks says, and nowhere else. */
QEL_INLINE void cpAesEncryptBlock(const cpAesCtx* ctx, const uint8_t* pIn, uint8_t* pOut)
{
    ctx->encryptBlock(pIn, pOut, ctx->rounds, ctx->encRoundKeys, cpAesBlocks.encryptTable);
}

/* The context as the modes of cipher_modes.h take a block cipher: the build's block functions
 * over its schedules, and the team rule of the parallel modes (one thread per 32 units, 256
 * when the context says the processor has AES instructions). */
cpBlockCipher cpAesCipher(const cpAesCtx* ctx);

#endif
