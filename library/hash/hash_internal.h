/* What the hash family shares inside the library, and what RSA, the pseudo-random generator
 * and the curve code read of it: the compression kernels and their constants, the per-id
 * algorithm tables, the hash method records and byte-order helpers. */
#ifndef QEL_HASH_INTERNAL_H
#define QEL_HASH_INTERNAL_H

#include <string.h>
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

/* Per-algorithm attributes; maxMessageBytes is a 128-bit count, least significant word first. */
typedef struct {
    int32_t stateBytes;
    int32_t digestBytes;
    int32_t blockBytes;
    int32_t lengthFieldBytes;
    uint32_t maxMessageBytes[4];
} cpHashAttrRow;

/* Tables indexed by the algorithm id (0 to 9). */
extern const int32_t cpEnabledHashAlgID[10];
extern const cpHashAttrRow cpHashAlgAttr[10];
extern const void* const cpHashIV[10];
extern const cpHashCompressFunc cpHashProcFunc[10];
extern const void* const cpHashProcFuncOpt[10];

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
    uint32_t idx = ((uint32_t)hashAlg - 1u <= 8u) ? (uint32_t)hashAlg : 0u;
    return cpEnabledHashAlgID[idx];
}

/* True when the record is one of the library's own static records. */
bool cpIsLibraryHashMethod(const _cpHashMethodRecord* pMethod);

/* Byte order and unaligned access. */
QEL_INLINE uint32_t cpLoad32(const void* p) { uint32_t v; memcpy(&v, p, 4); return v; }
QEL_INLINE uint64_t cpLoad64(const void* p) { uint64_t v; memcpy(&v, p, 8); return v; }
QEL_INLINE void cpStore32(void* p, uint32_t v) { memcpy(p, &v, 4); }
QEL_INLINE void cpStore64(void* p, uint64_t v) { memcpy(p, &v, 8); }
QEL_INLINE uint32_t cpLoadBE32(const void* p) { return __builtin_bswap32(cpLoad32(p)); }
QEL_INLINE uint64_t cpLoadBE64(const void* p) { return __builtin_bswap64(cpLoad64(p)); }
QEL_INLINE void cpStoreBE32(void* p, uint32_t v) { cpStore32(p, __builtin_bswap32(v)); }
QEL_INLINE void cpStoreBE64(void* p, uint64_t v) { cpStore64(p, __builtin_bswap64(v)); }
QEL_INLINE uint32_t cpRotL32(uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
QEL_INLINE uint32_t cpRotR32(uint32_t x, int n) { return (x >> n) | (x << ((32 - n) & 31)); }

/* How a hash value turns into digest bytes. */
enum cpDigestOrder {
    cpDigestLE32, /* MD5: the words as stored */
    cpDigestBE32, /* SHA-1, SHA-224, SHA-256, SM3 */
    cpDigestBE64  /* the SHA-512 family */
};

/* Writes the first `len` digest bytes of the hash value. */
void cpHashEncodeDigest(uint8_t* pOut, const void* pHash, int len, cpDigestOrder order);

/* Builds the padded tail of a message in `pTail` (two blocks of room): the `tailBytes` bytes
 * not yet compressed, 0x80, zeros and the length field of the bit count of the 128-bit byte
 * count (lenHi:lenLo); little-endian for MD5, else big-endian. Returns the tail's length,
 * one or two blocks. */
int cpHashPadTail(uint8_t* pTail, const uint8_t* pRest, int tailBytes, int blockBytes,
                  int lengthFieldBytes, bool littleEndianLength, uint64_t lenLo, uint64_t lenHi);

#endif
