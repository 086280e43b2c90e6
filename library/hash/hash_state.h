/* The two generic hash states, and the form record (cpHashForm) through which cpHashOps and the
 * HMAC contexts drive either of them.
 *
 * By algorithm id (`_cpHashCtx`, at the caller's address unchanged, fields unaligned):
 *   stateId u32 | algorithm i32 | byteCountLo u64 | byteCountHi u64 | compressFunc ptr |
 *   compressConsts ptr | hashWords 64 | bufferedBytes i32 | blockBuffer 128
 * By method record (`_cpHashCtx_rmf`, at the caller's pointer rounded up to 4):
 *   stateId u32 | method ptr | bufferedBytes i32 | blockBuffer 128 | byteCountLo u64 |
 *   byteCountHi u64 | hashWords 64
 * With 4-byte pointers they take 228 and 220 bytes. The by-id state records its kernel and
 * constants (cpInitHash sets them from the by-id tables, and an unpacked image gets them from
 * there again) for the image layout; the code runs the kernel of its algorithm's row, so a
 * damaged state cannot redirect a call. */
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

QEL_INLINE void cpStorePtr(uint8_t* p, const void* v) { memcpy(p, &v, sizeof(v)); }

extern "C" {
/* Sets up a by-id state for the working id `alg` (trusted): its kernel and constants from
 * cpHashProcFunc and cpHashProcFuncOpt, then cpReInitHash. */
void cpInitHash(_cpHashCtx* pState, QelHashAlgorithm alg);
/* Starts the state's message over: both byte counts and the buffered count zero, the initial
 * value cpHashIV[alg] in the hash words. The block buffer keeps its bytes. */
void cpReInitHash(_cpHashCtx* pState, QelHashAlgorithm alg);
}

/* One of the two generic state forms, as cpHashOps and the contexts that embed a state (HMAC)
 * drive it. The operations are the exported ones, checks included; `place` is where the state
 * lies for a caller's pointer. Both forms keep QEL_HASH_STATE_ID at offset 0. */
struct cpHashForm {
    int32_t stateBytes;     /* the state, and its packed image */
    int32_t placementSlack; /* what a size query adds for the placement */
    int32_t blockOffset;    /* the block buffer inside the state */
    uint8_t* (*place)(void* p);
    QelStatusCode (*init)(const cpHashOps* h, void* pState);
    QelStatusCode (*update)(const uint8_t* pSrc, int len, void* pState);
    QelStatusCode (*final)(uint8_t* pMD, void* pState);
    QelStatusCode (*digest)(const cpHashOps* h, const uint8_t* pMsg, int len, uint8_t* pMD);
    /* the hash an initialised state at pPlace runs (sizes 0 for an unknown id) */
    void (*opsOf)(cpHashOps* h, const uint8_t* pPlace);
    bool (*unpack)(const uint8_t* pImage, uint8_t* pPlace);
};

extern const cpHashForm cpHashFormById;
extern const cpHashForm cpHashFormByMethod;

static_assert(HS_SIZE <= QEL_HASH_OPS_STATE_BYTES && RS_SIZE + 3 <= QEL_HASH_OPS_STATE_BYTES,
              "room for a generic state of either form");

QEL_INLINE bool cpHashStateOk(const uint8_t* pPlace) { return cpLoad32(pPlace) == QEL_HASH_STATE_ID; }

#endif
