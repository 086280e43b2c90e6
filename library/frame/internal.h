/* What every part of the library shares: the public interface, alignment of states inside
 * caller memory, the thread count of the parallel paths and the wipe of secrets. */
#ifndef QEL_FRAME_INTERNAL_H
#define QEL_FRAME_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include "qelcp.h"

#define QEL_INLINE static inline __attribute__((always_inline))

/* A kernel that dominates a timed path starts on a 64-byte boundary: a cache line, and the
 * fetch and micro-op cache window of current processors. Its loops then sit at the same place
 * within those windows wherever the linker puts it, which removes one way its speed changes when
 * code laid out before it grows or shrinks (one such shift once cost RSA decryption a quarter of
 * its speed); it does not steady everything: operations of a few hundred cycles still differ by
 * 10 to 25 % from one build to another (docs/building.md, "Code placement"). It goes on the
 * definition of every function whose own instructions run most of the time of an operation that
 * is timed: the loops of a kernel inlined into it count as its own. */
#define QEL_HOT_KERNEL __attribute__((aligned(64)))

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

/* A byte count the caller gives for its buffer holds `need` bytes: it is not negative (a
 * negative int cast to size_t would pass any comparison) and at least `need`. */
QEL_INLINE bool cpCallerBytesHold(int callerBytes, size_t need)
{
    return callerBytes >= 0 && (size_t)callerBytes >= need;
}

extern "C" {

/* The thread count that parallel paths read when they start. */
int qelcpGetEnabledNumThreads(void);

/* Overwrites `length` bytes with zeros: words while four or more bytes remain, then bytes.
 * The stores are volatile, so the compiler cannot drop them as dead. */
void PurgeBlock(void* pDst, int length);

}

#endif
