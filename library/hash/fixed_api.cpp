/* The 63 exports of the fixed-algorithm hashes. SHA-224 and SHA-384 have their own GetSize,
 * Init, Final, GetTag and MessageDigest; their Update, Pack, Unpack and Duplicate are those
 * of SHA-256 and SHA-512. */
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

QelStatusCode qelsMD5MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return cpFixedMessageDigest(&cpFixedMD5, pMsg, len, pDigest);
}
QelStatusCode qelsSHA1MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return cpFixedMessageDigest(&cpFixedSHA1, pMsg, len, pDigest);
}
QelStatusCode qelsSM3MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return cpFixedMessageDigest(&cpFixedSM3, pMsg, len, pDigest);
}

/* The SHA-2 one-call digests go through the SHA-256 and SHA-512 cores and copy the digest
 * only when the core succeeds. */
namespace {
QelStatusCode sha256Family(const uint8_t* pMsg, int len, uint8_t* pDigest, const uint32_t* iv, int digestBytes)
{
    if (!pDigest)
        return qelStsNullPtrErr;
    uint32_t hash[8];
    QelStatusCode sts = cpSHA256MessageDigest(hash, pMsg, len, iv);
    if (sts == qelStsNoErr)
        memcpy(pDigest, hash, (size_t)digestBytes);
    PurgeBlock(hash, sizeof(hash));
    return sts;
}
QelStatusCode sha512Family(const uint8_t* pMsg, int len, uint8_t* pDigest, const uint64_t* iv, int digestBytes)
{
    if (!pDigest)
        return qelStsNullPtrErr;
    uint64_t hash[8];
    QelStatusCode sts = cpSHA512MessageDigest(hash, pMsg, len, iv);
    if (sts == qelStsNoErr)
        memcpy(pDigest, hash, (size_t)digestBytes);
    PurgeBlock(hash, sizeof(hash));
    return sts;
}
}  // namespace

QelStatusCode qelsSHA224MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return sha256Family(pMsg, len, pDigest, SHA224_IV, 28);
}
QelStatusCode qelsSHA256MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return sha256Family(pMsg, len, pDigest, SHA256_IV, 32);
}
QelStatusCode qelsSHA384MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return sha512Family(pMsg, len, pDigest, SHA384_IV, 48);
}
QelStatusCode qelsSHA512MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest)
{
    return sha512Family(pMsg, len, pDigest, SHA512_IV, 64);
}
