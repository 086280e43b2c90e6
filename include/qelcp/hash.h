/* Hash functions: fixed-algorithm contexts, the generic hash by algorithm id and by hash
 * method record, HMAC and mask generation. */
#ifndef QELCP_HASH_H
#define QELCP_HASH_H

#include "qelcp/core.h"

/* Declares hashing, HMAC and mask generation. Hashes come in three parallel styles: one function
   set per algorithm, a generic set choosing the algorithm by integer id, and an _rmf set taking a
   method record from a getter; HMAC has the last two. Streaming runs from GetSize through caller
   allocation, Init and repeated Update calls to Final, while GetTag reads a result through a const
   state, so the stream can go on. The Message calls take no context at all. The same ids and
   records also select the hash in the field and RSA interfaces. */
QEL_EXTERN_C_BEGIN

/* Hash algorithm ids of the generic interfaces. */
typedef int32_t QelHashAlgorithm;
/* Ids are plain int32_t values, so the compiler accepts any integer in their place. Their order
   says nothing about digest length (SHA-256 is 2, SHA-224 is 3): compare them for equality only. */
enum {
    qelHashAlgorithm_Unknown = 0,
    qelHashAlgorithm_SHA1 = 1,
    qelHashAlgorithm_SHA256 = 2,
    qelHashAlgorithm_SHA224 = 3,
    qelHashAlgorithm_SHA512 = 4,
    qelHashAlgorithm_SHA384 = 5,
    qelHashAlgorithm_MD5 = 6,
    qelHashAlgorithm_SM3 = 7,
    qelHashAlgorithm_SHA512_224 = 8,
    qelHashAlgorithm_SHA512_256 = 9,
    /* One past the highest id: with 0 taken by Unknown, the named algorithms are 1 to 9. Adding an
       id means raising this too. */
    qelHashAlgorithm_Count = 10
};

/* Contexts live in caller memory of the size their GetSize query answers; callers see them
 * only through pointers. */
typedef struct _cpMD5Ctx _cpMD5Ctx;
typedef struct _cpSHA1Ctx _cpSHA1Ctx;
/* The type cannot tell a SHA-224 state from a SHA-256 one, so mixing qelsSHA224Init with
   qelsSHA256Final compiles. Keep to one algorithm's functions from Init to Final: the two start
   from different initial values and give 28 and 32 bytes. */
typedef struct _cpSHA256Ctx _cpSHA256Ctx;
typedef struct _cpSHA512Ctx _cpSHA512Ctx;
typedef struct _cpSM3Ctx _cpSM3Ctx;
typedef struct _cpHashCtx _cpHashCtx;
typedef struct _cpHashCtx_rmf _cpHashCtx_rmf;
typedef struct _cpHMACCtx _cpHMACCtx;
typedef struct _cpHMACCtx_rmf _cpHMACCtx_rmf;
/* The library's static description of one hash algorithm. */
typedef struct _cpHashMethodRecord _cpHashMethodRecord;

/* Fixed-algorithm hashes. SHA-224 shares the SHA-256 context and SHA-384 the SHA-512 one. */
#define QEL_FIXED_HASH_API(ALG, CTX)                                                             \
    QelStatusCode qels##ALG##GetSize(int* pSize);                                                \
    QelStatusCode qels##ALG##Init(CTX* pState);                                                  \
    QelStatusCode qels##ALG##Update(const uint8_t* pMsg, int len, CTX* pState);                  \
    QelStatusCode qels##ALG##Final(uint8_t* pDigest, CTX* pState);                               \
    QelStatusCode qels##ALG##GetTag(uint8_t* pTag, int tagLen, const CTX* pState);               \
    QelStatusCode qels##ALG##MessageDigest(const uint8_t* pMsg, int len, uint8_t* pDigest);      \
    QelStatusCode qels##ALG##Pack(const CTX* pState, uint8_t* pBuffer);                          \
    QelStatusCode qels##ALG##Unpack(const uint8_t* pBuffer, CTX* pState);                        \
    QelStatusCode qels##ALG##Duplicate(const CTX* pSrcState, CTX* pDstState);

/* The algorithm name is pasted into each function name, so the SHA224 line yields
   qelsSHA224Init(_cpSHA256Ctx*), a name spelled out nowhere in this header. The macro body ends in
   a semicolon, hence none here. Unlike the generic Pack, these Pack functions take no buffer size,
   so the caller must ensure the room. */
QEL_FIXED_HASH_API(MD5, _cpMD5Ctx)
QEL_FIXED_HASH_API(SHA1, _cpSHA1Ctx)
QEL_FIXED_HASH_API(SHA224, _cpSHA256Ctx)
QEL_FIXED_HASH_API(SHA256, _cpSHA256Ctx)
QEL_FIXED_HASH_API(SHA384, _cpSHA512Ctx)
QEL_FIXED_HASH_API(SHA512, _cpSHA512Ctx)
QEL_FIXED_HASH_API(SM3, _cpSM3Ctx)
#undef QEL_FIXED_HASH_API

/* Hash method records; the _NI getters answer null. */
const _cpHashMethodRecord* qelsHashMethod_MD5(void);
const _cpHashMethodRecord* qelsHashMethod_SHA1(void);
const _cpHashMethodRecord* qelsHashMethod_SHA1_TT(void);
/* Test the result before passing it on, and fall back to another getter of the same algorithm. */
const _cpHashMethodRecord* qelsHashMethod_SHA1_NI(void);
const _cpHashMethodRecord* qelsHashMethod_SHA224(void);
const _cpHashMethodRecord* qelsHashMethod_SHA224_TT(void);
const _cpHashMethodRecord* qelsHashMethod_SHA224_NI(void);
const _cpHashMethodRecord* qelsHashMethod_SHA256(void);
const _cpHashMethodRecord* qelsHashMethod_SHA256_TT(void);
const _cpHashMethodRecord* qelsHashMethod_SHA256_NI(void);
const _cpHashMethodRecord* qelsHashMethod_SHA384(void);
const _cpHashMethodRecord* qelsHashMethod_SHA512(void);
/* SHA-512/224 has its own initial values, so it is not a SHA-512 digest cut to 28 bytes. Like
   SHA-512/256 it has no fixed-algorithm functions here and is reached by id or record. */
const _cpHashMethodRecord* qelsHashMethod_SHA512_224(void);
const _cpHashMethodRecord* qelsHashMethod_SHA512_256(void);
const _cpHashMethodRecord* qelsHashMethod_SM3(void);

/* Generic hash by algorithm id: the state lies at the caller's address unchanged. */
QelStatusCode qelsHashGetSize(int* pSize);
QelStatusCode qelsHashInit(_cpHashCtx* pState, QelHashAlgorithm hashAlg);
QelStatusCode qelsHashUpdate(const uint8_t* pSrc, int len, _cpHashCtx* pState);
/* No output length is passed, so pMD needs room for the whole digest of the algorithm given to
   Init: 20 bytes for SHA-1, 64 for SHA-512. */
QelStatusCode qelsHashFinal(uint8_t* pMD, _cpHashCtx* pState);
QelStatusCode qelsHashGetTag(uint8_t* pTag, int tagLen, const _cpHashCtx* pState);
QelStatusCode qelsHashMessage(const uint8_t* pMsg, int len, uint8_t* pMD, QelHashAlgorithm hashAlg);
QelStatusCode qelsHashDuplicate(const _cpHashCtx* pSrcState, _cpHashCtx* pDstState);
QelStatusCode qelsHashPack(const _cpHashCtx* pState, uint8_t* pBuffer, int bufSize);
QelStatusCode qelsHashUnpack(const uint8_t* pBuffer, _cpHashCtx* pState);

/* Generic hash by method record: the state lies at the caller's pointer rounded up to 4. */
QelStatusCode qelsHashGetSize_rmf(int* pSize);
QelStatusCode qelsHashInit_rmf(_cpHashCtx_rmf* pState, const _cpHashMethodRecord* pMethod);
QelStatusCode qelsHashUpdate_rmf(const uint8_t* pSrc, int len, _cpHashCtx_rmf* pState);
QelStatusCode qelsHashFinal_rmf(uint8_t* pMD, _cpHashCtx_rmf* pState);
QelStatusCode qelsHashGetTag_rmf(uint8_t* pTag, int tagLen, const _cpHashCtx_rmf* pState);
QelStatusCode qelsHashMessage_rmf(const uint8_t* pMsg, int len, uint8_t* pMD,
                                  const _cpHashMethodRecord* pMethod);
/* Use this rather than a byte copy. With the source pointer at 1001 the state lies at 1004, offset
   3; copied bytewise to 2000 it would start at 2003, while calls given 2000 look at 2000. */
QelStatusCode qelsHashDuplicate_rmf(const _cpHashCtx_rmf* pSrcState, _cpHashCtx_rmf* pDstState);
QelStatusCode qelsHashPack_rmf(const _cpHashCtx_rmf* pState, uint8_t* pBuffer, int bufSize);
QelStatusCode qelsHashUnpack_rmf(const uint8_t* pBuffer, _cpHashCtx_rmf* pState);

/* HMAC by algorithm id. */
QelStatusCode qelsHMAC_GetSize(int* pSize);
QelStatusCode qelsHMAC_Init(const uint8_t* pKey, int keyLen, _cpHMACCtx* pCtx, QelHashAlgorithm hashAlg);
QelStatusCode qelsHMAC_Update(const uint8_t* pSrc, int len, _cpHMACCtx* pCtx);
QelStatusCode qelsHMAC_Final(uint8_t* pMD, int mdLen, _cpHMACCtx* pCtx);
QelStatusCode qelsHMAC_GetTag(uint8_t* pMD, int mdLen, const _cpHMACCtx* pCtx);
/* The message comes before the key here, but Init takes the key first. Both are byte pointer and
   length pairs, so swapped arguments compile and yield a different tag. */
QelStatusCode qelsHMAC_Message(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen,
                               uint8_t* pMD, int mdLen, QelHashAlgorithm hashAlg);
QelStatusCode qelsHMAC_Duplicate(const _cpHMACCtx* pSrcCtx, _cpHMACCtx* pDstCtx);
QelStatusCode qelsHMAC_Pack(const _cpHMACCtx* pCtx, uint8_t* pBuffer, int bufSize);
QelStatusCode qelsHMAC_Unpack(const uint8_t* pBuffer, _cpHMACCtx* pCtx);

/* HMAC by method record. */
QelStatusCode qelsHMACGetSize_rmf(int* pSize);
QelStatusCode qelsHMACInit_rmf(const uint8_t* pKey, int keyLen, _cpHMACCtx_rmf* pCtx,
                               const _cpHashMethodRecord* pMethod);
QelStatusCode qelsHMACUpdate_rmf(const uint8_t* pSrc, int len, _cpHMACCtx_rmf* pCtx);
QelStatusCode qelsHMACFinal_rmf(uint8_t* pMD, int mdLen, _cpHMACCtx_rmf* pCtx);
QelStatusCode qelsHMACGetTag_rmf(uint8_t* pMD, int mdLen, const _cpHMACCtx_rmf* pCtx);
QelStatusCode qelsHMACMessage_rmf(const uint8_t* pMsg, int msgLen, const uint8_t* pKey, int keyLen,
                                  uint8_t* pMD, int mdLen, const _cpHashMethodRecord* pMethod);
QelStatusCode qelsHMACDuplicate_rmf(const _cpHMACCtx_rmf* pSrcCtx, _cpHMACCtx_rmf* pDstCtx);
QelStatusCode qelsHMACPack_rmf(const _cpHMACCtx_rmf* pCtx, uint8_t* pBuffer, int bufSize);
QelStatusCode qelsHMACUnpack_rmf(const uint8_t* pBuffer, _cpHMACCtx_rmf* pCtx);

/* Mask generation (MGF1 of PKCS #1; MGF2 counts from 1). A null seed is the empty seed. */
QelStatusCode qelsMGF(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                      QelHashAlgorithm hashAlg);
/* The mask is a run of digests of the seed followed by a counter, cut to maskLen. With SHA-256 and
   maskLen 50, two digests give 64 bytes and the last 14 are dropped. */
QelStatusCode qelsMGF1_rmf(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                           const _cpHashMethodRecord* pMethod);
/* Starting the counter at 1 makes the first block here equal the second block of MGF1 for the same
   seed and hash, so the two are not interchangeable. The id-based qelsMGF has no such variant. */
QelStatusCode qelsMGF2_rmf(const uint8_t* pSeed, int seedLen, uint8_t* pMask, int maskLen,
                           const _cpHashMethodRecord* pMethod);

QEL_EXTERN_C_END

#endif
