#include "fake_cpuid.h"
#include <gtest/gtest.h>
#include "frame/cpuid.h"

namespace {
FakeCpu g_cpu;
int g_cpuid = 0;
int g_xgetbv = 0;
}

void useFakeCpu(const FakeCpu& cpu)
{
    g_cpu = cpu;
    g_cpuid = 0;
    g_xgetbv = 0;
}
int fakeCpuidCalls() { return g_cpuid; }
int fakeXgetbvCalls() { return g_xgetbv; }

/* The library's CPUID routine, replaced: leaves the record lacks read as zeros. */
void cpGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subLeaf)
{
    g_cpuid++;
    auto it = g_cpu.leaves.find({leaf, leaf == 7 ? subLeaf : 0});
    for (int i = 0; i < 4; i++)
        regs[i] = it == g_cpu.leaves.end() ? 0 : it->second[i];
}

uint64_t cpGetXcr0(void)
{
    g_xgetbv++;
    /* Executing XGETBV without OSXSAVE traps on real processors. */
    auto it = g_cpu.leaves.find({1, 0});
    EXPECT_TRUE(it != g_cpu.leaves.end() && (it->second[2] >> 27 & 1)) << "XGETBV without OSXSAVE";
    return g_cpu.xcr0;
}
