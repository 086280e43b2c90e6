/* The only place the library executes CPUID and XGETBV. Tests link their own definitions
 * of these two functions to replay recorded processors. */
#ifndef QEL_FRAME_CPUID_H
#define QEL_FRAME_CPUID_H

#include <stdint.h>

extern "C" {
/* CPUID with EAX = leaf, ECX = subLeaf; stores EAX, EBX, ECX, EDX in this order. */
void cpGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subLeaf);
/* XGETBV with ECX = 0. Call only when CPUID reports OSXSAVE. */
uint64_t cpGetXcr0(void);
}

#endif
