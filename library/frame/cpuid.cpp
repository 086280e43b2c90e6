/*
 * Thin wrappers that return raw processor registers and leave decoding to the caller.
 */
#include <cpuid.h>
#include "frame/cpuid.h"

void cpGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subLeaf)
{
    __cpuid_count(leaf, subLeaf, regs[0], regs[1], regs[2], regs[3]);
}

uint64_t cpGetXcr0(void)
{
    uint32_t lo, hi;
    // The result arrives split across EDX:EAX even in 64-bit code, hence two outputs.
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return ((uint64_t)hi << 32) | lo;
}
