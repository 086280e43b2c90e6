/*
 * Checks that CPUID registers are read as bit fields and that the largest cache is found, on
 * recorded processors. Each test installs a CpuReplay before it builds a CPUID object or asks for
 * the cache size, because the registers then come from the recording. The inner scopes end one
 * replay before the next processor is installed.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/cpuid_query.h"
#include "recorded_cpus.h"

namespace {

std::string vendorOf(const CPUID& c)
{
    std::string v;
    // The vendor text runs through EBX, EDX and ECX in that order, lowest byte first: "Genu",
    // "ineV", "aron".
    for (int reg : {1, 3, 2})
        for (int n = 0; n < 4; n++)
            v += char(c.getByte(reg, n));
    return v;
}

TEST(CpuidQuery, LeavesAndFields)
{
    CpuReplay replay(modernCpu());
    CPUID basic(0, 0);
    EXPECT_EQ(basic.getBits(0, 31, 0), 0xDu);
    EXPECT_EQ(vendorOf(basic), "GenuineVaron");

    CPUID l1(1, 0);
    EXPECT_EQ(l1.getBits(0, 11, 8), 6u);     // family
    EXPECT_EQ(l1.getBits(0, 19, 16), 5u);    // extended model
    EXPECT_EQ(l1.getBits(0, 13, 12), 0u);    // processor type
    EXPECT_EQ(l1.getByte(1, 2), 16u);        // logical processors
    EXPECT_EQ(l1.getByte(1, 0), 0u);         // brand index
    EXPECT_EQ(l1.getBit(2, 28), 1u);         // AVX
    EXPECT_EQ(l1.getBit(2, 31), 0u);

    CPUID l3cache(4, 3);
    // Leaf 4 stores counts less one: 8192 sets, 16 ways and 64-byte lines make 8 MB.
    EXPECT_EQ(l3cache.getBits(2, 31, 0), 8191u);
    EXPECT_EQ(l3cache.getBits(1, 31, 22), 15u);

    EXPECT_EQ(CPUID(0x80000008, 0).getBits(0, 7, 0), 0x27u);
    EXPECT_EQ(CPUID(0xE, 0).getBits(0, 31, 0), 0u);  // beyond the largest basic leaf
}

TEST(CpuidQuery, LeavesBeyondTheLargestReadAsZeros)
{
    RecordedCpu c = modernCpu();
    // The recording does hold data for leaf 0x80000008, so the zeros must come from the check
    // against the largest leaf. The call count of 0 confirms that the leaf was not even asked for.
    c.leaf(0x80000000)[0] = 0x80000004;
    c.leaf(0x80000008) = {1, 2, 3, 4};
    CpuReplay replay(c);
    CPUID beyond(0x80000008, 0);
    for (int reg = 0; reg < 4; reg++)
        EXPECT_EQ(beyond.getBits(reg, 31, 0), 0u);
    EXPECT_EQ(CpuReplay::cpuidCalls(0x80000008), 0);

    RecordedCpu none = modernCpu();
    none.hasCpuid = false;
    CpuReplay noCpuid(none);
    EXPECT_EQ(CPUID(0, 0).getBits(1, 31, 0), 0u);
    EXPECT_EQ(tbGetMaxCacheSizeB(), 0);
}

TEST(CpuidQuery, LargestCacheForTheTitle)
{
    {
        CpuReplay replay(modernCpu());
        EXPECT_EQ(tbGetMaxCacheSizeB(), 8 << 20);
    }
    {
        CpuReplay replay(oldCpu());  // leaf-2 descriptors
        EXPECT_EQ(tbGetMaxCacheSizeB(), 512 << 10);
    }
    {
        // Vendor not recognised by the layer: the own walk counts instruction caches too.
        CpuReplay replay(otherVendorCpu());
        EXPECT_EQ(tbGetMaxCacheSizeB(), 64 << 10);
    }
    {
        RecordedCpu c = oldCpu();
        c.leaf(2) = {1, 0, 0, 0};  // no descriptor, and no leaf 4 to fall back on
        CpuReplay replay(c);
        EXPECT_EQ(tbGetMaxCacheSizeB(), 0);
    }
}

}  // namespace
