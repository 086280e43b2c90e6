/* What the hash family shares inside the library, and what RSA, DSA, the elliptic-curve
 * schemes and the pseudo-random generator use of it:
 *   - the compression kernels and their constants;
 *   - the per-algorithm description `cpHashAlgAttr` (sizes, initial value, kernel, byte order),
 *     the one place an algorithm is described; the fixed-algorithm contexts, the generic state
 *     by id and the method records all read it;
 *   - the hash engine: one absorb routine, one padding routine, the length field and the
 *     digest encoding;
 *   - `cpHashOps`, a hash chosen by id or by method record and driven the same way either way
 *     (init, update, final over a state, and a one-call digest), for HMAC, mask generation and
 *     the schemes built on them. */
#ifndef QEL_HASH_INTERNAL_H
#define QEL_HASH_INTERNAL_H

#include <string.h>
#include "frame/bytes.h"
#include "frame/internal.h"

extern "C" {

/* A compression kernel folds `len` bytes of whole blocks (a positive multiple of the block
 * size) into the hash words. Hash words and data may lie at any address. */
typedef void (*cpHashCompressFunc)(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);

void UpdateMD5(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);
void UpdateSHA1(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);
void UpdateSHA256(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);
void UpdateSHA512(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);
void UpdateSM3(void* pHash, const uint8_t* pMsg, int len, const void* pConsts);

/* Round constants (each table starts on a 16-byte boundary). */
extern const uint32_t SHA1_cnt[4];
extern const uint32_t SHA256_cnt[64];
extern const uint64_t SHA512_cnt[80];
extern const uint32_t MD5_cnt[64];
extern const uint32_t SM3_cnt[64];

/* Initial hash values, in the kernels' word layout. */
extern const uint32_t UnknownHash_IV[1];
extern const uint32_t SHA1_IV[5];
extern const uint32_t SHA256_IV[8];
extern const uint32_t SHA224_IV[8];
extern const uint64_t SHA512_IV[8];
extern const uint64_t SHA384_IV[8];
extern const uint32_t MD5_IV[4];
extern const uint32_t SM3_IV[8];
extern const uint64_t SHA512_224_IV[8];
extern const uint64_t SHA512_256_IV[8];

/* One algorithm. The first five fields are what code outside the hash family reads (RSA the
 * digest size, the pseudo-random generator SHA-1's state size); the rest is how the hash code
 * runs the algorithm. maxMessageBytes is a 128-bit count, least significant word first. */
typedef struct {
    int32_t stateBytes;
    int32_t digestBytes;
    int32_t blockBytes;
    int32_t lengthFieldBytes;
    uint32_t maxMessageBytes[4];
    const void* iv;            /* stateBytes bytes, the kernel's word layout */
    cpHashCompressFunc kernel;
    const void* consts;        /* the kernel's last argument */
    int32_t wordBytes;         /* 4 or 8: the size of a hash word */
    int32_t littleEndian;      /* MD5: digest words and length field little-endian */
} cpHashAttrRow;

/* Tables indexed by the algorithm id (0 to qelHashAlgorithm_Count - 1), each made from the one
 * list of rows in algorithms.cpp. cpHashIV, cpHashProcFunc and cpHashProcFuncOpt are the iv,
 * kernel and consts columns of cpHashAlgAttr. */
extern const int32_t cpEnabledHashAlgID[qelHashAlgorithm_Count];
extern const cpHashAttrRow cpHashAlgAttr[qelHashAlgorithm_Count];
extern const void* const cpHashIV[qelHashAlgorithm_Count];
extern const cpHashCompressFunc cpHashProcFunc[qelHashAlgorithm_Count];
extern const void* const cpHashProcFuncOpt[qelHashAlgorithm_Count];

/* The largest hash value and block of any algorithm. */
#define QEL_HASH_MAX_STATE 64
#define QEL_HASH_MAX_BLOCK 128

struct _cpHashMethodRecord {
    int32_t algorithm;
    int32_t digestBytes;
    int32_t blockBytes;
    int32_t lengthFieldBytes;
    void (*hashInit)(void* pHash);
    void (*hashUpdate)(void* pHash, const uint8_t* pMsg, int len);
    void (*hashOctString)(uint8_t* pDigest, const void* pHash);
    void (*msgRep)(uint8_t* pLenField, uint64_t lenLo, uint64_t lenHi);
};

}  // extern "C"

/* The working id of an algorithm id, or 0 when the library does not offer it. */
QEL_INLINE int32_t cpValidHashAlg(int32_t hashAlg)
{
    uint32_t idx = ((uint32_t)hashAlg - 1u <= (uint32_t)qelHashAlgorithm_Count - 2u) ? (uint32_t)hashAlg : 0u;
    return cpEnabledHashAlgID[idx];
}

/* The checks every update makes after those of its state, in this order: a negative length
 * (qelStsLengthErr), a zero length (nothing to do: qelStsNoErr, and *pDone), a null source. */
QEL_INLINE QelStatusCode cpHashUpdateArgs(const uint8_t* pSrc, int len, bool* pDone)
{
    *pDone = len <= 0 || !pSrc;
    if (len < 0)
        return qelStsLengthErr;
    return (len > 0 && !pSrc) ? qelStsNullPtrErr : qelStsNoErr;
}

/* The checks of every one-call digest, in this order: a null digest, a negative length, a null
 * message with a positive length (a null message of length 0 is the empty one). */
QEL_INLINE QelStatusCode cpHashDigestArgs(const uint8_t* pMsg, int len, const uint8_t* pMD)
{
    if (!pMD)
        return qelStsNullPtrErr;
    if (len < 0)
        return qelStsLengthErr;
    return (len > 0 && !pMsg) ? qelStsNullPtrErr : qelStsNoErr;
}

/* True when the record is one of the library's own static records. */
bool cpIsLibraryHashMethod(const _cpHashMethodRecord* pMethod);

/* ---- The hash engine ------------------------------------------------------------------- */

/* A compression step: a kernel and the argument it is given besides hash words and data
 * (the constants of a row, or the method record whose hashUpdate does the work). */
typedef struct {
    cpHashCompressFunc fn;
    const void* arg;
} cpHashCompressor;

QEL_INLINE cpHashCompressor cpHashRowCompressor(const cpHashAttrRow* alg) { return {alg->kernel, alg->consts}; }
cpHashCompressor cpHashMethodCompressor(const _cpHashMethodRecord* pMethod);

/* Absorbs `len` bytes (len >= 0) into a hash with `buffered` bytes (< blockBytes) waiting in
 * pBlock: completes the waiting block, compresses all further whole blocks straight from the
 * message in one call and keeps the rest in pBlock. Returns the new buffered count. */
int cpHashAbsorb(const cpHashCompressor* c, int blockBytes, void* pHash, uint8_t* pBlock, int buffered,
                 const uint8_t* pMsg, int len);

/* Builds the padded tail of a message in pTail (two blocks of room): the `restBytes` bytes not
 * yet compressed, 0x80, and zeros up to the end. Returns the tail's length, one block when the
 * rest leaves room for the length field, else two; the field is its last lengthFieldBytes. */
int cpHashPadTail(uint8_t* pTail, const uint8_t* pRest, int restBytes, int blockBytes, int lengthFieldBytes);

/* The length field of a message of lenHi * 2^64 + lenLo bytes: its bit count in the field's
 * width (64 bits, lenHi ignored, or 128 bits), big-endian, or little-endian for MD5. */
void cpHashLengthField(const cpHashAttrRow* alg, uint8_t* pField, uint64_t lenLo, uint64_t lenHi);

/* Writes the first `len` digest bytes of the hash value: each word big-endian, MD5's as stored. */
void cpHashEncodeDigest(const cpHashAttrRow* alg, uint8_t* pOut, const void* pHash, int len);

/* Pads the rest of a message of lenHi * 2^64 + lenLo bytes and compresses it into pHash. */
void cpHashFinishRow(const cpHashAttrRow* alg, void* pHash, const uint8_t* pRest, int restBytes, uint64_t lenLo,
                     uint64_t lenHi);

/* The hash value of a whole message from the initial value `iv`, left in pHash (stateBytes, at
 * any address) as the bytes of the digest encoding, so that its first digestBytes bytes are the
 * digest. Checks, in this order: a negative length (qelStsLengthErr), a null message with a
 * positive length (qelStsNullPtrErr); pHash is written only when they pass. */
QelStatusCode cpHashRowMessageDigest(const cpHashAttrRow* alg, void* pHash, const uint8_t* pMsg, int len,
                                     const void* iv);

/* That one-call form for SHA-224/256 and SHA-384/512 (the SHA-256 and SHA-512 kernels), from the
 * initial value pIV: on success the eight words at pHash hold the 32 or 64 digest bytes (each
 * word in big-endian byte order). */
QelStatusCode cpSHA256MessageDigest(uint32_t* pHash, const uint8_t* pMsg, int len, const uint32_t* pIV);
QelStatusCode cpSHA512MessageDigest(uint64_t* pHash, const uint8_t* pMsg, int len, const uint64_t* pIV);

/* The one-call digest of the algorithm: the checks of cpHashDigestArgs, then
 * cpHashRowMessageDigest into a local state; pMD is written only when the checks pass. */
QelStatusCode cpHashRowDigest(const cpHashAttrRow* alg, const uint8_t* pMsg, int len, uint8_t* pMD);

/* ---- A hash chosen by id or by method record --------------------------------------------- */

typedef struct cpHashForm cpHashForm;

/* A hash algorithm together with the state form that runs it: by id (`_cpHashCtx`) or by
 * method record (`_cpHashCtx_rmf`). Build it with cpHashOpsById or cpHashOpsByMethod; it
 * lives on the caller's stack and is only read. */
typedef struct {
    const cpHashForm* form;
    int32_t alg;                        /* the working id (by id) */
    const _cpHashMethodRecord* method;  /* the record (by method record) */
    int32_t digestBytes;
    int32_t blockBytes;
} cpHashOps;

/* Room for a state of either form on the caller's stack (16-byte aligned storage). */
#define QEL_HASH_OPS_STATE_BYTES 256

/* False when the id is not offered (answer qelStsNotSupportedModeErr). */
bool cpHashOpsById(cpHashOps* h, int32_t hashAlg);
/* The record must not be null. */
void cpHashOpsByMethod(cpHashOps* h, const _cpHashMethodRecord* pMethod);

/* Starts a state of the form at pState (the caller's pointer; the method-record form places it
 * at the pointer rounded up to 4). The operations below check the state as the exported
 * functions do and answer their statuses. */
void cpHashOpsInit(const cpHashOps* h, void* pState);
/* Absorbs len >= 0 bytes; by id the algorithm's maximum message length may refuse them. */
QelStatusCode cpHashOpsUpdate(const cpHashOps* h, const uint8_t* pSrc, int len, void* pState);
/* Writes digestBytes bytes and starts the state over. */
QelStatusCode cpHashOpsFinal(const cpHashOps* h, uint8_t* pMD, void* pState);
/* The digest of a whole message (len >= 0; a null message with len 0 is the empty one). */
QelStatusCode cpHashOpsDigest(const cpHashOps* h, const uint8_t* pMsg, int len, uint8_t* pMD);

#endif
