/* Loads, stores, rotations and byte swaps of words at any address: the one copy the whole
 * library uses. Loads and stores go through memcpy, which compiles to a single move and is
 * defined for unaligned and differently typed memory. */
#ifndef QEL_FRAME_BYTES_H
#define QEL_FRAME_BYTES_H

#include <stdint.h>
#include <string.h>
#include "frame/internal.h"

QEL_INLINE uint32_t cpLoad32(const void* p) { uint32_t v; memcpy(&v, p, 4); return v; }
QEL_INLINE uint64_t cpLoad64(const void* p) { uint64_t v; memcpy(&v, p, 8); return v; }
QEL_INLINE void cpStore32(void* p, uint32_t v) { memcpy(p, &v, 4); }
QEL_INLINE void cpStore64(void* p, uint64_t v) { memcpy(p, &v, 8); }

QEL_INLINE uint32_t cpSwap32(uint32_t x) { return __builtin_bswap32(x); }
QEL_INLINE uint64_t cpSwap64(uint64_t x) { return __builtin_bswap64(x); }

QEL_INLINE uint32_t cpLoadBE32(const void* p) { return cpSwap32(cpLoad32(p)); }
QEL_INLINE uint64_t cpLoadBE64(const void* p) { return cpSwap64(cpLoad64(p)); }
QEL_INLINE void cpStoreBE32(void* p, uint32_t v) { cpStore32(p, cpSwap32(v)); }
QEL_INLINE void cpStoreBE64(void* p, uint64_t v) { cpStore64(p, cpSwap64(v)); }

/* Rotations by 0..31: the count is masked, so a count of 0 is defined. */
QEL_INLINE uint32_t cpRotL32(uint32_t x, int n) { return (x << (n & 31)) | (x >> ((32 - n) & 31)); }
QEL_INLINE uint32_t cpRotR32(uint32_t x, int n) { return (x >> (n & 31)) | (x << ((32 - n) & 31)); }

#endif
