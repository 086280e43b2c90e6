/* The HMAC exports by algorithm id and by method record: each checks what its form alone has
 * (the id, or the record) and hands over to the one HMAC of hmac_core.cpp. */
#include "hash/hmac_core.h"

// Exports HMAC twice, for callers that name the hash by algorithm id and for callers that pass a
// method record. The starting calls turn the id or record into a cpHashOps on the stack and hand
// it to the core, while calls on an existing context pass only the form, since the embedded state
// already tells which hash it runs. A context goes through Init, then Update as often as needed,
// then Final or GetTag; Message does the whole run without a caller's context.
QelStatusCode qelsHMAC_GetSize(int* pSize) { return cpHmacGetSize(&cpHashFormById, pSize); }
// The answer includes the form's placement slack, so the embedded state still fits once its
// address has been rounded up.
QelStatusCode qelsHMACGetSize_rmf(int* pSize) { return cpHmacGetSize(&cpHashFormByMethod, pSize); }

// The id is settled before the other arguments are looked at, so an unsupported id wins over a
// null key or a negative length, which cpHmacInit reports.
QelStatusCode qelsHMAC_Init(const uint8_t* pKey, int keyLen, _cpHMACCtx* pCtx, QelHashAlgorithm hashAlg)
{
    cpHashOps h;
    if (!cpHashOpsById(&h, hashAlg))
        return qelStsNotSupportedModeErr;
    return cpHmacInit(&h, pKey, keyLen, pCtx);
}

QelStatusCode qelsHMACInit_rmf(const uint8_t* pKey, int keyLen, _cpHMACCtx_rmf* pCtx, const _cpHashMethodRecord* pMethod)
{
    // The record has to be tested here, before cpHashOpsByMethod gets it, because the core sees
    // only the finished cpHashOps.
    if (!pCtx || !pMethod)
        return qelStsNullPtrErr;
    cpHashOps h;
    cpHashOpsByMethod(&h, pMethod);
    return cpHmacInit(&h, pKey, keyLen, pCtx);
}

// The core checks the remaining arguments, then works in a context on its own stack and purges it.
// mdLen may be shorter than the digest: 12 with a 32-byte digest writes the first 12 bytes of the
// tag.
QelStatusCode qelsHMAC_Message(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen, uint8_t* pMD,
                               int mdLen, QelHashAlgorithm hashAlg)
{
    cpHashOps h;
    if (!cpHashOpsById(&h, hashAlg))
        return qelStsNotSupportedModeErr;
    return cpHmacMessage(&h, pMsg, msgLen, pKey, keyLen, pMD, mdLen);
}

QelStatusCode qelsHMACMessage_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen, uint8_t* pMD,
                                  int mdLen, const _cpHashMethodRecord* pMethod)
{
    // Key, message, output and length checks are left to cpHmacMessage, so both forms report them
    // alike.
    if (!pMethod)
        return qelStsNullPtrErr;
    cpHashOps h;
    cpHashOpsByMethod(&h, pMethod);
    return cpHmacMessage(&h, pMsg, msgLen, pKey, keyLen, pMD, mdLen);
}

/* Update, Final, GetTag, Duplicate, Pack and Unpack differ only in the form. */
#define QEL_HMAC_EXPORTS(SEP, SUFFIX, CTX, FORM)                                                                 \
    QelStatusCode qelsHMAC##SEP##Update##SUFFIX(const uint8_t* pSrc, int len, CTX* pCtx)                         \
    {                                                                                                            \
        return cpHmacUpdate(&FORM, pSrc, len, pCtx);                                                             \
    }                                                                                                            \
    QelStatusCode qelsHMAC##SEP##Final##SUFFIX(uint8_t* pMD, int mdLen, CTX* pCtx)                               \
    {                                                                                                            \
        return cpHmacFinal(&FORM, pMD, mdLen, pCtx);                                                             \
    }                                                                                                            \
    QelStatusCode qelsHMAC##SEP##GetTag##SUFFIX(uint8_t* pMD, int mdLen, const CTX* pCtx)                        \
    {                                                                                                            \
        return cpHmacGetTag(&FORM, pMD, mdLen, pCtx);                                                            \
    }                                                                                                            \
    QelStatusCode qelsHMAC##SEP##Duplicate##SUFFIX(const CTX* pSrcCtx, CTX* pDstCtx)                             \
    {                                                                                                            \
        return cpHmacDuplicate(&FORM, pSrcCtx, pDstCtx);                                                         \
    }                                                                                                            \
    QelStatusCode qelsHMAC##SEP##Pack##SUFFIX(const CTX* pCtx, uint8_t* pBuffer, int bufSize)                    \
    {                                                                                                            \
        return cpHmacPack(&FORM, pCtx, pBuffer, bufSize);                                                        \
    }                                                                                                            \
    QelStatusCode qelsHMAC##SEP##Unpack##SUFFIX(const uint8_t* pBuffer, CTX* pCtx)                               \
    {                                                                                                            \
        return cpHmacUnpack(&FORM, pBuffer, pCtx);                                                               \
    }

// SEP and SUFFIX shape the names: this use gives qelsHMAC_Update, the next one, with an empty SEP,
// qelsHMACUpdate_rmf. FORM must match CTX, because the core takes a void pointer and the compiler
// cannot notice a mix-up.
QEL_HMAC_EXPORTS(_, , _cpHMACCtx, cpHashFormById)
QEL_HMAC_EXPORTS(, _rmf, _cpHMACCtx_rmf, cpHashFormByMethod)
