/*
 * Feeds recorded register values to the CPU-support layer through a table of three access
 * functions, and builds the recordings of three processors. The constructor of CpuReplay fills the
 * file-wide state and then installs the table, so the replay functions see the new recording from
 * their first call. That state is shared: the recording installed last is the one in force, and
 * the counters restart with it. Destroying a CpuReplay takes the table out but leaves the counters
 * readable.
 */
#include "recorded_cpus.h"

#include <cstring>
#include <gtest/gtest.h>

#include "foundation/cpu_support.h"

namespace {

RecordedCpu g_cpu;
std::map<uint32_t, int> g_calls;
int g_xgetbv = 0;

// For other leaves the subleaf a caller passes is ignored and the entry under subleaf 0 is used.
bool hasSubleaves(uint32_t leaf) { return leaf == 4 || leaf == 7 || leaf == 0xB; }

void replayCpuid(uint32_t regs[4], uint32_t leaf, uint32_t subleaf)
{
    g_calls[leaf]++;
    // A lookup with find adds no entry for an unknown leaf, which reads as zeros. For leaf 4 a
    // zero cache type marks the end of the list, so a walk over modernCpu stops at subleaf 4.
    auto it = g_cpu.leaves.find({leaf, hasSubleaves(leaf) ? subleaf : 0});
    for (int i = 0; i < 4; i++)
        regs[i] = it == g_cpu.leaves.end() ? 0 : it->second[i];
}

uint64_t replayXgetbv()
{
    g_xgetbv++;
    // XGETBV without OSXSAVE faults on a real processor.
    auto it = g_cpu.leaves.find({1, 0});
    EXPECT_TRUE(it != g_cpu.leaves.end() && (it->second[2] >> 27 & 1)) << "XGETBV without OSXSAVE";
    return g_cpu.xcr0;
}

int replayHasCpuid() { return g_cpu.hasCpuid; }

const qelCpuAccess kReplay = {replayCpuid, replayXgetbv, replayHasCpuid};

uint32_t word(const char* four)
{
    uint32_t w;
    // The bytes are copied in memory order, so on x86 the first character lands in the lowest
    // byte, as CPUID returns it.
    memcpy(&w, four, 4);
    return w;
}

uint32_t bitsOf(std::initializer_list<int> bits)
{
    uint32_t w = 0;
    for (int b : bits)
        w |= 1u << b;
    return w;
}

}  // namespace

void RecordedCpu::setVendor(const char vendor12[12])
{
    // The text goes to EBX, EDX and ECX in that order. EAX, the largest basic leaf, is not
    // touched, so the two can be set in either order.
    auto& r = leaf(0);
    r[1] = word(vendor12);
    r[3] = word(vendor12 + 4);
    r[2] = word(vendor12 + 8);
}

CpuReplay::CpuReplay(const RecordedCpu& cpu)
{
    g_cpu = cpu;
    g_calls.clear();
    g_xgetbv = 0;
    qelSetCpuAccess(&kReplay);
}

CpuReplay::~CpuReplay() { qelSetCpuAccess(nullptr); }

// A leaf that was never asked for gets a new counter of 0 here.
int CpuReplay::cpuidCalls(uint32_t leaf) { return g_calls[leaf]; }
int CpuReplay::xgetbvCalls() { return g_xgetbv; }

std::array<uint32_t, 4> cacheLeaf(int type, int level, int ways, int partitions, int line, int sets)
{
    // Ways, partitions, line size and sets are stored less one. For 16 ways, one partition,
    // 64-byte lines and 8192 sets the fields hold 15, 0, 63 and 8191, and the product of the real
    // counts is 8 MB.
    return {uint32_t(type | level << 5 | 1 << 8 | 3u << 26),
            uint32_t((line - 1) | (partitions - 1) << 12 | (ways - 1) << 22), uint32_t(sets - 1), 0};
}

RecordedCpu modernCpu()
{
    RecordedCpu c;
    c.leaf(0)[0] = 0xD;
    c.setVendor("GenuineVaron");
    // Family 6, model 0x5E, stepping 3; 16 logical processors per package.
    c.leaf(1) = {0x000506E3, 0x00100800,
                 bitsOf({0, 1, 9, 12, 19, 20, 22, 25, 27, 28, 29, 30}),  // SSE3 .. RDRAND, OSXSAVE, AVX
                 bitsOf({0, 4, 23, 25, 26, 28})};                        // FPU, TSC, MMX, SSE, SSE2, HTT
    c.leaf(2) = {0x76036301, 0x00F0B5FF, 0, 0x00C30000};
    c.leaf(4, 0) = cacheLeaf(1, 1, 8, 1, 64, 64);      // 32 KB data
    c.leaf(4, 1) = cacheLeaf(2, 1, 8, 1, 64, 64);      // 32 KB instruction
    c.leaf(4, 2) = cacheLeaf(3, 2, 4, 1, 64, 1024);    // 256 KB unified
    c.leaf(4, 3) = cacheLeaf(3, 3, 16, 1, 64, 8192);   // 8 MB unified
    c.leaf(7, 0) = {0, bitsOf({3, 5, 8, 18, 19}), 0, 0};  // BMI1, AVX2, BMI2, RDSEED, ADX
    c.leaf(0xB, 0) = {1, 2, 0x100, 0};                  // two threads per core
    c.leaf(0xB, 1) = {4, 8, 0x201, 0};                  // eight logical processors per package
    c.leaf(0x80000000)[0] = 0x80000008;
    c.leaf(0x80000001) = {0, 0, bitsOf({0, 8}), bitsOf({11, 20, 27, 29})};  // LAHF, PREFETCHW; RDTSCP, 64-bit
    c.leaf(0x80000006) = {0, 0, 0x01006040, 0};
    c.leaf(0x80000008) = {0x3027, 0, 0, 0};
    // Bits 0 to 2 say that the operating system saves x87, SSE and AVX registers. AVX needs the
    // upper two besides the OSXSAVE bit of leaf 1.
    c.xcr0 = 0x7;
    return c;
}

RecordedCpu oldCpu()
{
    RecordedCpu c;
    c.leaf(0)[0] = 2;
    c.setVendor("GenuineVaron");
    c.leaf(1) = {0x00000683, 0, 0, bitsOf({0, 4, 23, 25})};
    // One leaf-2 call; descriptors 0x01 0x02 0x03, then 0x43 (512 KB) 0x08 0x04 0x0C.
    c.leaf(2) = {0x03020101, 0, 0, 0x0C040843};
    c.leaf(0x80000000)[0] = 0x80000004;
    return c;
}

RecordedCpu otherVendorCpu()
{
    RecordedCpu c;
    c.leaf(0)[0] = 0xD;
    c.setVendor("AuthenticAMD");
    c.leaf(1) = {0x00800F12, 0x00100800, bitsOf({0, 9, 19, 20}), bitsOf({0, 4, 23, 25, 26, 28})};
    c.leaf(4, 0) = cacheLeaf(1, 1, 8, 1, 64, 64);    // 32 KB data
    c.leaf(4, 1) = cacheLeaf(2, 1, 4, 1, 64, 256);   // 64 KB instruction
    c.leaf(0x80000000)[0] = 0x80000008;
    // The low byte of ECX is the core count less one, so 0x0F stands for 16.
    c.leaf(0x80000008) = {0x3030, 0, 0x0000400F, 0};  // 16 cores
    return c;
}
