/* The SMS4 key context, the cipher's block function and key expansion, and the context as the
 * shared modes take a block cipher. */
#ifndef QEL_CIPHER_SMS4_CONTEXT_H
#define QEL_CIPHER_SMS4_CONTEXT_H

#include <stddef.h>
#include <stdint.h>
#include "frame/internal.h"
#include "qelcp/sms4.h"
#include "cipher/cipher_modes.h"

#define SMS4_CTX_ID 0x534D5334u
#define SMS4_CTX_ALIGN 4
#define SMS4_BLOCK_SIZE 16
#define SMS4_KEY_SIZE 16
#define SMS4_ROUNDS 32

/* 260 bytes; round keys as native words. */
struct _cpSms4Ctx {
    uint32_t id;
    uint32_t encRoundKeys[SMS4_ROUNDS]; /* rk[0] .. rk[31] */
    uint32_t decRoundKeys[SMS4_ROUNDS]; /* rk[31] .. rk[0] */
};
typedef struct _cpSms4Ctx cpSms4Ctx;
static_assert(sizeof(cpSms4Ctx) == 260, "the record is 260 bytes");

#define SMS4_CTX_BUFFER_SIZE ((int)(sizeof(cpSms4Ctx) + SMS4_CTX_ALIGN - 1))

QEL_INLINE cpSms4Ctx* cpSms4CtxAt(void* p) { return cpAlignPtr<cpSms4Ctx>(p, SMS4_CTX_ALIGN); }
QEL_INLINE const cpSms4Ctx* cpSms4CtxAt(const void* p) { return cpAlignPtr<cpSms4Ctx>(p, SMS4_CTX_ALIGN); }
QEL_INLINE bool cpSms4CtxValid(const cpSms4Ctx* ctx) { return ctx->id == SMS4_CTX_ID; }

/* The key expansion: 32 round keys from a 16-byte key. */
void cpSMS4_SetRoundKeys(uint32_t* pRoundKeys, const uint8_t* pKey);
/* One block under 32 round keys (the encryption keys encrypt, the decryption keys decrypt); the
 * input is read completely before the output is written, so they may be the same buffer. */
void cpSMS4_Cipher(uint8_t* pOut, const uint8_t* pIn, const uint32_t* pRoundKeys);

/* The context as the modes of cipher_modes.h take a block cipher; every mode stays on the
 * caller's thread. */
cpBlockCipher cpSms4Cipher(const cpSms4Ctx* ctx);

#endif
