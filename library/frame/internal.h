/* What every part of the library shares: the public interface, alignment of states inside
 * caller memory, the thread count of the parallel paths and the wipe of secrets. */
#ifndef QEL_FRAME_INTERNAL_H
#define QEL_FRAME_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include "qelcp.h"

#define QEL_INLINE static inline __attribute__((always_inline))

/* A state placed in caller memory lies at the caller's pointer rounded up to `align`. */
template <typename T>
QEL_INLINE T* cpAlignPtr(void* p, uintptr_t align)
{
    return (T*)(((uintptr_t)p + (align - 1)) & ~(align - 1));
}
template <typename T>
QEL_INLINE const T* cpAlignPtr(const void* p, uintptr_t align)
{
    return (const T*)(((uintptr_t)p + (align - 1)) & ~(align - 1));
}

extern "C" {

/* The thread count that parallel paths read when they start. */
int qelcpGetEnabledNumThreads(void);

/* Overwrites `length` bytes with zeros: words while four or more bytes remain, then bytes.
 * The stores are volatile, so the compiler cannot drop them as dead. */
void PurgeBlock(void* pDst, int length);

}

#endif
