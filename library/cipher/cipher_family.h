/* The 16-byte block ciphers as the schemes that take either of them (ciphertext stealing, CCM)
 * find them in caller memory: the key context at the family's alignment, checked by its id. */
#ifndef QEL_CIPHER_FAMILY_H
#define QEL_CIPHER_FAMILY_H

#include "cipher/aes_context.h"
#include "cipher/cipher_modes.h"
#include "cipher/sms4_context.h"

/* The cipher record of the key context at (or aligned up from) pCtx; false, with nothing
 * written, when the word there is not the family's id. */
typedef bool (*cpCipherAtFn)(const void* pCtx, cpBlockCipher* pCipher);

QEL_INLINE bool cpAesCipherAt(const void* pCtx, cpBlockCipher* pCipher)
{
    const cpAesCtx* ctx = cpAesCtxAt(pCtx);
    if (!cpAesCtxValid(ctx))
        return false;
    *pCipher = cpAesCipher(ctx);
    return true;
}

QEL_INLINE bool cpSms4CipherAt(const void* pCtx, cpBlockCipher* pCipher)
{
    const cpSms4Ctx* ctx = cpSms4CtxAt(pCtx);
    if (!cpSms4CtxValid(ctx))
        return false;
    *pCipher = cpSms4Cipher(ctx);
    return true;
}

#endif
