/* The two generic hash states and what HMAC and mask generation use of them.
 *
 * By algorithm id (`_cpHashCtx`, at the caller's address unchanged, fields unaligned):
 *   stateId u32 | algorithm i32 | byteCountLo u64 | byteCountHi u64 | compressFunc ptr |
 *   compressConsts ptr | hashWords 64 | bufferedBytes i32 | blockBuffer 128
 * By method record (`_cpHashCtx_rmf`, at the caller's pointer rounded up to 4):
 *   stateId u32 | method ptr | bufferedBytes i32 | blockBuffer 128 | byteCountLo u64 |
 *   byteCountHi u64 | hashWords 64
 * With 4-byte pointers they take 228 and 220 bytes. */
#ifndef QEL_HASH_STATE_H
#define QEL_HASH_STATE_H

#include "hash/hash_internal.h"

#define QEL_HASH_STATE_ID 0x4B617391u

enum {
    HS_ID = 0,
    HS_ALG = 4,
    HS_LO = 8,
    HS_HI = 16,
    HS_FUNC = 24,
    HS_CONSTS = HS_FUNC + (int)sizeof(void*),
    HS_HASH = HS_CONSTS + (int)sizeof(void*),
    HS_BUFFERED = HS_HASH + QEL_HASH_MAX_STATE,
    HS_BLOCK = HS_BUFFERED + 4,
    HS_SIZE = HS_BLOCK + QEL_HASH_MAX_BLOCK,
};

enum {
    RS_ID = 0,
    RS_METHOD = 4,
    RS_BUFFERED = RS_METHOD + (int)sizeof(void*),
    RS_BLOCK = RS_BUFFERED + 4,
    RS_LO = RS_BLOCK + QEL_HASH_MAX_BLOCK,
    RS_HI = RS_LO + 8,
    RS_HASH = RS_HI + 8,
    RS_SIZE = RS_HASH + QEL_HASH_MAX_STATE,
};

#if defined(__i386__)
static_assert(HS_SIZE == 228 && RS_SIZE == 220, "generic hash state sizes with 4-byte pointers");
#endif

QEL_INLINE void* cpLoadPtr(const uint8_t* p) { void* v; memcpy(&v, p, sizeof(v)); return v; }
QEL_INLINE void cpStorePtr(uint8_t* p, const void* v) { memcpy(p, &v, sizeof(v)); }

/* By-id state: kernel and constants of the working id, then cpReInitHash. */
void cpInitHash(uint8_t* pState, int32_t alg);
/* By-id state: counts and buffered bytes zero, the initial value in hashWords. */
void cpReInitHash(uint8_t* pState, int32_t alg);
/* Checks a by-id image (known algorithm, buffered count inside the block) and, when it is
 * sound, copies it to pState with the kernel and constants taken from the library's tables. */
bool cpHashUnpackChecked(const uint8_t* pImage, uint8_t* pState);

/* Where a method-record state lies for the caller's pointer. */
QEL_INLINE uint8_t* cpHashRmfPlace(void* p) { return cpAlignPtr<uint8_t>(p, 4); }
QEL_INLINE const uint8_t* cpHashRmfPlace(const void* p) { return cpAlignPtr<uint8_t>(p, 4); }
QEL_INLINE const _cpHashMethodRecord* cpHashRmfMethod(const uint8_t* pPlace)
{
    return (const _cpHashMethodRecord*)cpLoadPtr(pPlace + RS_METHOD);
}
/* Checks a method-record image (one of the library's records, buffered count inside its
 * block) and, when it is sound, copies it to the place pPlace. */
bool cpHashRmfUnpackChecked(const uint8_t* pImage, uint8_t* pPlace);

#endif
