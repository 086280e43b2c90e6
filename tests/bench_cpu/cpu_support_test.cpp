/*
 * Runs the CPU detection against recorded processors and checks the feature mask, the
 * identification fields, and the core and cache figures it derives. A test edits a recorded set of
 * CPUID leaves if needed, starts a replay of it, and then calls the library. Detection results are
 * remembered between calls, so each scenario gets a replay of its own, and the replay's call
 * counters show when an answer came from memory or a leaf was never asked for. The last test alone
 * reads the real processor's clocks.
 */
#include <gtest/gtest.h>

#include "foundation/cpu_support.h"
#include "recorded_cpus.h"

namespace {

// Feature bits of modernCpu(): the SSE ladder to AVX with the OS's AVX state, AES, CLMUL,
// RDRAND, F16C, AVX2, ADX, RDSEED and PREFETCHW.
const uint64_t kModernMask = 0x7EFFF;

// Asks for the mask alone: the null second argument means no leaf registers are wanted.
uint64_t features()
{
    uint64_t mask = 0;
    EXPECT_EQ(qelGetCpuFeatures(&mask, nullptr), 0);
    return mask;
}

TEST(CpuFeatures, RecordedProcessorsMapToTheLibraryBits)
{
    {
        CpuReplay replay(modernCpu());
        EXPECT_EQ(features(), kModernMask);
        EXPECT_EQ(CpuReplay::xgetbvCalls(), 2);  // the AVX and the AVX-512 state
    }
    {
        RecordedCpu c = modernCpu();
        c.xcr0 = 0xE7;  // the OS saves the AVX-512 state too
        c.leaf(1)[0] = 0x00000B10;  // family 0xB, model 1
        CpuReplay replay(c);
        // Saved AVX-512 state sets only its own bit. Leaf 7 is unchanged, so no AVX-512
        // instruction set appears in the mask.
        EXPECT_EQ(features(), kModernMask | qelAVX512_ENABLEDBYOS | qelCPUID_FAMILYB1);
    }
    {
        CpuReplay replay(oldCpu());
        EXPECT_EQ(features(), qelCPUID_MMX | qelCPUID_SSE);
        EXPECT_EQ(CpuReplay::cpuidCalls(7), 0);  // beyond the largest basic leaf
        EXPECT_EQ(CpuReplay::xgetbvCalls(), 0);  // no OSXSAVE
    }
}

TEST(CpuFeatures, DetectionRunsOnce)
{
    CpuReplay replay(modernCpu());
    features();
    // Counted after the first detection, so any later query of leaf 1 would raise the number and
    // fail the last check.
    const int leaf1 = CpuReplay::cpuidCalls(1);
    features();
    uint64_t mask = 0;
    EXPECT_EQ(ownGetMaskFeatures(&mask), 1);
    EXPECT_EQ(mask, kModernMask);
    EXPECT_EQ(CpuReplay::cpuidCalls(1), leaf1);
}

TEST(CpuFeatures, RequestTagAsksForOneLeaf)
{
    CpuReplay replay(modernCpu());
    uint64_t mask = QEL_CPUINFO_REQUEST_TAG;
    // The array works both ways: on entry element 0 holds the leaf and element 2 the subleaf, and
    // on return it holds EAX, EBX, ECX and EDX.
    uint32_t regs[4] = {0x80000000, 0, 0, 0};
    ASSERT_EQ(qelGetCpuFeatures(&mask, regs), 0);
    EXPECT_EQ(mask, kModernMask);
    EXPECT_EQ(regs[0], 0x80000008u);

    // The previous call replaced the tag with the feature mask, so it must be set again before
    // each request.
    mask = QEL_CPUINFO_REQUEST_TAG;
    uint32_t cache[4] = {4, 0, 3, 0};  // leaf 4, subleaf 3: the 8 MB cache
    ASSERT_EQ(qelGetCpuFeatures(&mask, cache), 0);
    // ECX of leaf 4 holds the number of sets less one: 8192 sets of 64-byte lines, 16 lines to a
    // set, make 8 MB.
    EXPECT_EQ(cache[2], 8191u);

    // Any other value in the mask gets leaf 1.
    mask = 0;
    uint32_t leaf1[4] = {0x80000000, 0, 0, 0};
    ASSERT_EQ(qelGetCpuFeatures(&mask, leaf1), 0);
    // The signature of leaf 1, not the answer to the leaf in the array, which shows that the
    // request was ignored.
    EXPECT_EQ(leaf1[0], 0x000506E3u);
}

TEST(CpuFeatures, NullArgumentsAndNoCpuid)
{
    CpuReplay replay(modernCpu());
    uint32_t regs[4] = {1, 2, 3, 4};
    EXPECT_EQ(qelGetCpuFeatures(nullptr, regs), qelStsNullPtrErr);
    // A null mask is refused before the registers are written.
    EXPECT_EQ(regs[0], 1u);
    EXPECT_EQ(regs[3], 4u);

    RecordedCpu none = modernCpu();
    none.hasCpuid = false;
    CpuReplay noCpuid(none);
    // An arbitrary start value, to show that the failing call leaves the mask alone.
    uint64_t mask = 77;
    EXPECT_EQ(qelGetCpuFeatures(&mask, regs), qelStsNotSupportedCpu);
    EXPECT_EQ(mask, 77u);
    EXPECT_EQ(regs[0], 1u);
    EXPECT_EQ(CpuReplay::cpuidCalls(0), 0);
    // The core count has no error value; without CPUID it falls back to 1.
    EXPECT_EQ(qelGetNumCoresOnDie(), 1);
    int size = 5;
    EXPECT_EQ(qelGetMaxCacheSizeB(&size), qelStsNotSupportedCpu);
    // An unsupported processor gives a size of -1, while a supported one whose cache size can't be
    // found gives 0.
    EXPECT_EQ(size, -1);
}

TEST(CpuFeatures, EnabledMask)
{
    CpuReplay replay(modernCpu());
    EXPECT_EQ(qelGetEnabledCpuFeatures(), 3u);
    EXPECT_EQ(qelSetCpuFeaturesMask(0x1F), 0);
    EXPECT_EQ(ownGetFeature(0x14), 1);
    // All the requested bits must be enabled: 0x21 asks for bits 0 and 5, and 0x1F has only bit 0.
    // The 0x14 above asks for bits 2 and 4 and has both.
    EXPECT_EQ(ownGetFeature(0x21), 0);
    // Makes the enabled mask count as the detected one, so the next query reports 0x1F instead of
    // the recorded features.
    ownMaskIsFeatures();
    EXPECT_EQ(features(), 0x1Fu);
}

TEST(CpuProbes, ModernProcessor)
{
    CpuReplay replay(modernCpu());
    EXPECT_EQ(qel_has_cpuid(), 1);
    EXPECT_EQ(qel_max_cpuid_input(), 0xD);
    EXPECT_EQ(qel_is_GenuineVaron(), 1);
    EXPECT_EQ(qel_has_rdtsc() + qel_is_mmx_extension() + qel_is_ssx_extension() + qel_is_sse2_extension(), 4);
    EXPECT_EQ(qel_is_sse3_extension() + qel_is_ssse3_extension() + qel_is_sse41_extension() +
                  qel_is_sse42_extension() + qel_is_movbe(),
              5);
    EXPECT_EQ(qel_is_multithread_extension(), 1);
    EXPECT_EQ(qel_is_wide64_extension(), 1);
    EXPECT_EQ(qel_get_cores_on_die(), 4);

    qelVaronCpuId id;
    // A marker that must survive, since the identification call fills the other fields around it.
    id.reserved = 0xABCD;
    qel_get_corvex_ident(&id);
    // These fields split the signature 0x506E3: stepping 3, model 0xE, family 6 and extended model
    // 5.
    EXPECT_EQ(id.family, 6u);
    EXPECT_EQ(id.model, 0xEu);
    EXPECT_EQ(id.stepping, 3u);
    EXPECT_EQ(id.extModel, 5u);
    EXPECT_EQ(id.extFamily, 0u);
    EXPECT_EQ(id.cacheEax, 0x76036301u);
    EXPECT_EQ(id.cacheEdx, 0x00C30000u);
    EXPECT_EQ(id.reserved, 0xABCDu);
    EXPECT_EQ(id.coresPerDie, 4u);
    EXPECT_EQ(id.avx + id.osxsave + id.movbe + id.wide64 + id.multithread, 5u);
}

TEST(CpuProbes, OldProcessorAndOtherVendor)
{
    {
        CpuReplay replay(oldCpu());
        EXPECT_EQ(qel_is_sse2_extension(), 0);
        EXPECT_EQ(qel_is_multithread_extension(), 0);
        EXPECT_EQ(qel_get_cores_on_die(), 1);
    }
    {
        RecordedCpu c = oldCpu();
        c.leaf(0x80000000)[0] = 0x80000000;
        c.leaf(0x80000001)[3] = 1u << 29;  // present, but beyond the largest extended leaf
        CpuReplay replay(c);
        EXPECT_EQ(qel_is_wide64_extension(), 0);
    }
    {
        CpuReplay replay(otherVendorCpu());
        EXPECT_EQ(qel_is_GenuineVaron(), 0);
        // The leaf-1 count of 16 logical processors with HTT.
        EXPECT_EQ(qel_is_multithread_extension(), 1);
    }
}

TEST(CpuCores, PerVendorAndLeaf)
{
    {
        CpuReplay replay(modernCpu());  // leaf 0xB: 8 logical, two per core
        EXPECT_EQ(qelGetNumCoresOnDie(), 4);
    }
    {
        RecordedCpu c = modernCpu();
        c.leaf(0)[0] = 0xA;  // no leaf 0xB: leaf 4 tells
        CpuReplay replay(c);
        EXPECT_EQ(qelGetNumCoresOnDie(), 4);
        // The leaf must not even be queried once it lies beyond the largest basic leaf.
        EXPECT_EQ(CpuReplay::cpuidCalls(0xB), 0);
    }
    {
        RecordedCpu c = modernCpu();
        c.leaf(0xB, 0)[1] = 0;  // leaf 0xB without topology: leaf 4 tells
        CpuReplay replay(c);
        EXPECT_EQ(qelGetNumCoresOnDie(), 4);
    }
    {
        CpuReplay replay(oldCpu());
        EXPECT_EQ(qelGetNumCoresOnDie(), 1);
    }
    {
        CpuReplay replay(otherVendorCpu());
        EXPECT_EQ(qelGetNumCoresOnDie(), 16);
    }
    {
        RecordedCpu c = otherVendorCpu();
        // Leaves above 0x80000007 are now out of reach, and this vendor's core count goes with
        // them, so 16 becomes 1.
        c.leaf(0x80000000)[0] = 0x80000007;
        CpuReplay replay(c);
        EXPECT_EQ(qelGetNumCoresOnDie(), 1);
    }
}

int lineSize()
{
    // Starts at a value no cache line can have, so a call that writes nothing would show up.
    int line = -7;
    qel_get_cache_line_size(&line);
    return line;
}

TEST(CpuCache, LargestCacheOfLeaf4)
{
    CpuReplay replay(modernCpu());
    EXPECT_EQ(lineSize(), 64);  // runs the detection first
    int size = 0;
    EXPECT_EQ(qelGetMaxCacheSizeB(&size), 0);
    EXPECT_EQ(size, 8 << 20);
    const int calls = CpuReplay::cpuidCalls(4);
    EXPECT_EQ(qelGetMaxCacheSizeB(&size), 0);
    EXPECT_EQ(size, 8 << 20);
    EXPECT_EQ(CpuReplay::cpuidCalls(4), calls);  // answered from the cache
    EXPECT_EQ(qelGetMaxCacheSizeB(nullptr), qelStsNullPtrErr);
}

TEST(CpuCache, FirstOfEqualSizesKeepsItsLineSize)
{
    RecordedCpu c = modernCpu();
    // Both sizes are ways times partitions times line size times sets: 4 * 1 * 128 * 512 and 4 * 1
    // * 64 * 1024 are each 262144. Only a strictly larger cache may replace the one found first.
    c.leaf(4, 2) = cacheLeaf(3, 2, 4, 1, 128, 512);   // 256 KB, 128-byte lines
    c.leaf(4, 3) = cacheLeaf(3, 3, 4, 1, 64, 1024);   // 256 KB, 64-byte lines
    CpuReplay replay(c);
    int size = 0;
    EXPECT_EQ(qelGetMaxCacheSizeB(&size), 0);
    EXPECT_EQ(size, 256 << 10);
    EXPECT_EQ(lineSize(), 128);
}

TEST(CpuCache, FailuresAreRemembered)
{
    {
        CpuReplay replay(otherVendorCpu());
        // The second pass must repeat the failure from memory, with the same status and outputs.
        for (int i = 0; i < 2; i++) {
            int size = 0;
            EXPECT_EQ(qelGetMaxCacheSizeB(&size), qelStsNotSupportedCpu);
            EXPECT_EQ(size, -1);
            EXPECT_EQ(lineSize(), 0);
        }
        EXPECT_EQ(CpuReplay::cpuidCalls(4), 0);
    }
    {
        RecordedCpu c = modernCpu();
        c.leaf(4, 0) = cacheLeaf(2, 1, 8, 1, 64, 64);  // only an instruction cache
        // A cache type of 0 ends the list, so the walk finds no data cache at all.
        c.leaf(4, 1) = {0, 0, 0, 0};
        CpuReplay replay(c);
        int size = 5;
        EXPECT_EQ(qelGetMaxCacheSizeB(&size), qelStsUnknownCacheSize);
        EXPECT_EQ(size, 0);
        const int calls = CpuReplay::cpuidCalls(4);
        // Reset so that the remembered failure must write the 0 again.
        size = 5;
        EXPECT_EQ(qelGetMaxCacheSizeB(&size), qelStsUnknownCacheSize);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(CpuReplay::cpuidCalls(4), calls);
        EXPECT_EQ(lineSize(), 0);
    }
}

TEST(CpuCache, Leaf4WalkIsBounded)
{
    RecordedCpu c = modernCpu();
    for (uint32_t sub = 0; sub < 100; sub++)
        c.leaf(4, sub) = cacheLeaf(1, 1, 8, 1, 64, 64);  // never ends by itself
    CpuReplay replay(c);
    int size = 0;
    EXPECT_EQ(qelGetMaxCacheSizeB(&size), 0);
    // Each entry is 8 * 64 * 64 bytes, or 32 KB; the walk keeps the largest size and does not add
    // them up.
    EXPECT_EQ(size, 32 << 10);
    EXPECT_LE(CpuReplay::cpuidCalls(4), 32);
}

TEST(CpuCache, Leaf2Descriptors)
{
    struct Case {
        const char* what;
        std::array<uint32_t, 4> leaf2;
        int size;  // -1: no size known
    };
    // The low byte of EAX is the number of leaf-2 calls needed, not a descriptor, and any count
    // but 1 gives no size here. A register with bit 31 set is skipped whole: 0x800000EC loses its
    // 0xEC, and the 0x45 in EDX decides on 2 MB.
    const Case cases[] = {
        {"largest named cache", {0x03020101, 0, 0, 0x0C040843}, 512 << 10},
        {"0xDD is 4 MB", {0x00000001, 0, 0x000000DD, 0x0000002C}, 4 << 20},
        {"0xDC 0xDD 0xDE: the 8 MB one", {0x00000001, 0x00DCDDDE, 0, 0}, 8 << 20},
        {"bit 31 hides a register", {0x00000001, 0, 0x800000EC, 0x00000045}, 2 << 20},
        {"bit 31 in EAX hides its bytes", {0x80EC0001, 0, 0, 0x00000041}, 128 << 10},
        {"more than one leaf-2 call", {0x00000002, 0, 0, 0x00000045}, -1},
        {"no descriptors", {0x00000001, 0, 0, 0}, -1},
        {"only unknown descriptors", {0x00000001, 0, 0, 0x00000001}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RecordedCpu c = oldCpu();
        c.leaf(2) = k.leaf2;
        {
            CpuReplay replay(c);
            EXPECT_EQ(ownGetCacheSize(tableCache), k.size);
        }
        CpuReplay replay(c);
        int size = 5;
        // The table search reports an unknown size as -1; the public call turns that into an error
        // status and a size of 0.
        EXPECT_EQ(qelGetMaxCacheSizeB(&size), k.size < 0 ? qelStsUnknownCacheSize : 0);
        EXPECT_EQ(size, k.size < 0 ? 0 : k.size);
        // Descriptors lead to a size only, so the line size stays 0.
        EXPECT_EQ(lineSize(), 0);
    }
}

TEST(CpuCache, DescriptorTableRunsFromLargestToSmallest)
{
    int rows = 0;
    // The table ends at the row whose code and size are both 0; a row with just one of them 0
    // still counts.
    for (const qelCacheDescriptor* r = tableCache; r->code || r->size; r++, rows++) {
        if (rows > 0) {
            // Neighbours may be equal, but a size may never grow. The check on rows keeps r[-1]
            // inside the table.
            EXPECT_LE(r->size, r[-1].size);
        }
    }
    EXPECT_EQ(rows, 55);
}

TEST(CpuTimeStamps, ReadersRunOnThisProcessor)
{
    // Which readers the processor can run decides the clock hooks; both pairs must work
    // where they are offered. Values are not compared: a virtual clock may stand still.
    uint64_t mask = QEL_CPUINFO_REQUEST_TAG;
    uint32_t regs[4] = {0x80000001, 0, 0, 0};
    ASSERT_EQ(qelGetCpuFeatures(&mask, regs), 0);
    (void)qelStartTsc();
    (void)qelStopTsc();
    (void)qelGetCpuClocks();
    // Bit 27 of EDX in leaf 0x80000001 announces RDTSCP. Without this check the two readers would
    // raise an illegal-instruction fault on a processor that lacks it.
    if (regs[3] >> 27 & 1) {
        (void)qelStartTscp();
        (void)qelStopTscp();
    }
}

}  // namespace
