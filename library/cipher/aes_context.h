/* The AES key context and the one place through which every AES mode reaches a block. */
#ifndef QEL_CIPHER_AES_CONTEXT_H
#define QEL_CIPHER_AES_CONTEXT_H

#include <stddef.h>
#include <stdint.h>
#include "frame/internal.h"
#include "qelcp/aes.h"
#include "cipher/cipher_modes.h"

#define AES_CTX_ID 0x2052494Au
#define AES_CTX_ALIGN 16
#define AES_BLOCK_SIZE 16
#define AES_SCHEDULE_WORDS 64

/* One 16-byte block: in and out may be the same and need no alignment; keys are the 16-byte
 * aligned schedule, rounds its round count; the table pointer is for builds that need one. */
typedef void (*cpAesBlockFn)(const uint8_t* pIn, uint8_t* pOut, int rounds, const uint32_t* pKeys,
                             const void* pTable);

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
    uint32_t encRoundKeys[AES_SCHEDULE_WORDS]; /* composite basis, round key 0 first */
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

/* Every mode and scheme encrypts or decrypts blocks only through these helpers: a build that
 * installs other block functions changes what they call here and nowhere else. */
QEL_INLINE void cpAesEncryptBlock(const cpAesCtx* ctx, const uint8_t* pIn, uint8_t* pOut)
{
    ctx->encryptBlock(pIn, pOut, ctx->rounds, ctx->encRoundKeys, NULL);
}
QEL_INLINE void cpAesDecryptBlock(const cpAesCtx* ctx, const uint8_t* pIn, uint8_t* pOut)
{
    ctx->decryptBlock(pIn, pOut, ctx->rounds, ctx->decRoundKeys, NULL);
}

/* The context as the modes of cipher_modes.h take a block cipher: the build's block functions
 * over its schedules, and the team rule of the parallel modes (one thread per 32 units, 256
 * when the context says the processor has AES instructions). */
cpBlockCipher cpAesCipher(const cpAesCtx* ctx);

/* Threads a parallel AES mode asks for under that rule, for `units` units. */
int cpAesTeamSize(const cpAesCtx* ctx, int units);

#endif
