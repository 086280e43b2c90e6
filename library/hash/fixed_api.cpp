/* The 63 exports of the fixed-algorithm hashes. SHA-224 and SHA-384 have their own GetSize,
 * Init, Final, GetTag and MessageDigest; their Update, Pack, Unpack and Duplicate are those
 * of SHA-256 and SHA-512. A MessageDigest writes the digest only when it succeeds: the SHA-2
 * ones copy it from the words of cpSHA256MessageDigest or cpSHA512MessageDigest. */
#include "hash/fixed_context.h"

namespace {

// Hashes a whole message through Core into local words and copies the leading digestBytes of them
// to the caller. The bytes are copied as they lie, without cpHashEncodeDigest, so Core has to
// leave its words in the digest's byte order. Only pDigest is checked here; pMsg and len go to
// Core as given, and its status is returned.
template <typename Word, QelStatusCode (*Core)(Word*, const uint8_t*, int, const Word*)>
QelStatusCode sha2MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest, const Word* pIV, int digestBytes)
{
    if (!pDigest)
        return qelStsNullPtrErr;
    // Room for the full state, 32 bytes with uint32_t and 64 with uint64_t. Core cannot write to
    // pDigest directly: a SHA-224 caller need provide only 28 bytes, and a byte pointer need not
    // be aligned for Word.
    alignas(16) Word hash[8];
    QelStatusCode sts = Core(hash, pMsg, len, pIV);
    if (sts == qelStsNoErr)
        memcpy(pDigest, hash, (size_t)digestBytes);
    // Reached on success and on failure alike. For the shortened digests the local words also hold
    // state that the caller is not given.
    PurgeBlock(hash, sizeof(hash));
    return sts;
}

}  // namespace

// OWN supplies what differs between algorithms of one family, the initial value and the digest
// length. SHARED serves the operations that use only the id, the sizes and the kernel, which are
// equal within a family, so a context set up by SHA-224's Init passes the id test of SHA-256's
// Update. DIGEST is an expression pasted into the body and names the parameters pMsg, len and
// pDigest, so these cannot be renamed here alone.
#define QEL_FIXED_EXPORTS(ALG, CTX, OWN, SHARED, DIGEST)                                                      \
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
        return DIGEST;                                                                                        \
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

/* The MessageDigest of each: MD5, SHA-1 and SM3 their own, SHA-2 through its core. */
#define QEL_OWN_DIGEST(OWN) cpFixedMessageDigest(&OWN, pMsg, len, pDigest)
// BYTES repeats the digestBytes of the algorithm's row and must change with it: 28 bytes are seven
// of the eight 32-bit words, 32 bytes all of them.
#define QEL_SHA256_DIGEST(IV, BYTES) sha2MessageDigest<uint32_t, cpSHA256MessageDigest>(pMsg, len, pDigest, IV, BYTES)
// The word type has to be the one the core takes: here 48 bytes are six of the eight 64-bit words,
// 64 bytes all of them.
#define QEL_SHA512_DIGEST(IV, BYTES) sha2MessageDigest<uint64_t, cpSHA512MessageDigest>(pMsg, len, pDigest, IV, BYTES)

// Each line defines nine functions, and 7 lines by 9 make the 63 exports. Only SHA-224 and SHA-384
// name different records for OWN and SHARED; they also use the context types of SHA-256 and
// SHA-512.
QEL_FIXED_EXPORTS(MD5, _cpMD5Ctx, cpFixedMD5, cpFixedMD5, QEL_OWN_DIGEST(cpFixedMD5))
QEL_FIXED_EXPORTS(SHA1, _cpSHA1Ctx, cpFixedSHA1, cpFixedSHA1, QEL_OWN_DIGEST(cpFixedSHA1))
QEL_FIXED_EXPORTS(SHA224, _cpSHA256Ctx, cpFixedSHA224, cpFixedSHA256, QEL_SHA256_DIGEST(SHA224_IV, 28))
QEL_FIXED_EXPORTS(SHA256, _cpSHA256Ctx, cpFixedSHA256, cpFixedSHA256, QEL_SHA256_DIGEST(SHA256_IV, 32))
QEL_FIXED_EXPORTS(SHA384, _cpSHA512Ctx, cpFixedSHA384, cpFixedSHA512, QEL_SHA512_DIGEST(SHA384_IV, 48))
QEL_FIXED_EXPORTS(SHA512, _cpSHA512Ctx, cpFixedSHA512, cpFixedSHA512, QEL_SHA512_DIGEST(SHA512_IV, 64))
QEL_FIXED_EXPORTS(SM3, _cpSM3Ctx, cpFixedSM3, cpFixedSM3, QEL_OWN_DIGEST(cpFixedSM3))
