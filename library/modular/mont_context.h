/* The Montgomery context record: an id, the largest modulus length, and the engine that follows
 * the record in the same memory (laid out for maxLen words with MONT_POOL elements). */
#ifndef QEL_MODULAR_MONT_CONTEXT_H
#define QEL_MODULAR_MONT_CONTEXT_H

#include "modular/mod_engine.h"

#define MONT_ID 0x4D4F4E54u /* "MONT" */
#define MONT_MAXLEN 512     /* words */
#define MONT_POOL 4         /* elements: the deepest users take 4 (qelsMontMul, qelsMontExp) */

#pragma pack(push, 4)
struct _cpMontgomery {
    uint32_t id;
    int32_t maxLen;
    gsModEngine* pEngine;
};
#pragma pack(pop)

/* The record behind a caller's pointer. */
QEL_INLINE _cpMontgomery* MONT_STATE(_cpMontgomery* p) { return cpAlignPtr<_cpMontgomery>(p, 4); }
QEL_INLINE const _cpMontgomery* MONT_STATE(const _cpMontgomery* p) { return cpAlignPtr<_cpMontgomery>(p, 4); }

#endif
