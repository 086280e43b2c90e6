/* The 63 exports of the fixed-algorithm hashes. SHA-224 and SHA-384 have their own GetSize,
 * Init, Final, GetTag and MessageDigest; their Update, Pack, Unpack and Duplicate are those
 * of SHA-256 and SHA-512. A MessageDigest writes the digest only when it succeeds. */
#include "hash/fixed_context.h"

#define QEL_FIXED_EXPORTS(ALG, CTX, OWN, SHARED)                                                              \
    QelStatusCode qels##ALG##GetSize(int* pSize) { return cpFixedGetSize(&OWN, pSize); }                      \
    QelStatusCode qels##ALG##Init(CTX* pState) { return cpFixedInit(&OWN, pState); }                          \
    QelStatusCode qels##ALG##Update(const uint8_t* pMsg, int len, CTX* pState)                                \
    {                                                                                                         \
        return cpFixedUpdate(&SHARED, pMsg, len, pState);                                                     \
    }                                                                                                         \
    QelStatusCode qels##ALG##Final(uint8_t* pDigest, CTX* pState) { return cpFixedFinal(&OWN, pDigest, pState); } \
    QelStatusCode qels##ALG##GetTag(uint8_t* pTag, int tagLen, const CTX* pState)                             \
    {                                                                                                         \
        return cpFixedGetTag(&OWN, pTag, tagLen, pState);                                                     \
    }                                                                                                         \
    QelStatusCode qels##ALG##MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)                    \
    {                                                                                                         \
        return cpFixedMessageDigest(&OWN, pMsg, len, pDigest);                                                \
    }                                                                                                         \
    QelStatusCode qels##ALG##Pack(const CTX* pState, uint8_t* pBuffer) { return cpFixedPack(&SHARED, pState, pBuffer); } \
    QelStatusCode qels##ALG##Unpack(const uint8_t* pBuffer, CTX* pState)                                      \
    {                                                                                                         \
        return cpFixedUnpack(&SHARED, pBuffer, pState);                                                       \
    }                                                                                                         \
    QelStatusCode qels##ALG##Duplicate(const CTX* pSrcState, CTX* pDstState)                                  \
    {                                                                                                         \
        return cpFixedDuplicate(&SHARED, pSrcState, pDstState);                                               \
    }

QEL_FIXED_EXPORTS(MD5, _cpMD5Ctx, cpFixedMD5, cpFixedMD5)
QEL_FIXED_EXPORTS(SHA1, _cpSHA1Ctx, cpFixedSHA1, cpFixedSHA1)
QEL_FIXED_EXPORTS(SHA224, _cpSHA256Ctx, cpFixedSHA224, cpFixedSHA256)
QEL_FIXED_EXPORTS(SHA256, _cpSHA256Ctx, cpFixedSHA256, cpFixedSHA256)
QEL_FIXED_EXPORTS(SHA384, _cpSHA512Ctx, cpFixedSHA384, cpFixedSHA512)
QEL_FIXED_EXPORTS(SHA512, _cpSHA512Ctx, cpFixedSHA512, cpFixedSHA512)
QEL_FIXED_EXPORTS(SM3, _cpSM3Ctx, cpFixedSM3, cpFixedSM3)
