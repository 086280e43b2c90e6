// Recorded processors that the CPU-support layer replays in place of the machine's own.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

struct RecordedCpu {
    // (leaf, subleaf) -> EAX..EDX; leaves without subleaves are stored under subleaf 0.
    std::map<std::pair<uint32_t, uint32_t>, std::array<uint32_t, 4>> leaves;
    uint64_t xcr0 = 0;
    bool hasCpuid = true;

    std::array<uint32_t, 4>& leaf(uint32_t l, uint32_t sub = 0) { return leaves[{l, sub}]; }
    void setVendor(const char vendor12[12]);
};

// Installs `cpu` (copied) as the layer's processor and forgets every cached result;
// counters restart. Each test that replays a processor holds a CpuReplay.
class CpuReplay {
public:
    explicit CpuReplay(const RecordedCpu& cpu);
    ~CpuReplay();  // back to the machine's own processor
    static int cpuidCalls(uint32_t leaf);
    static int xgetbvCalls();
};

// Register words of one CPUID leaf-4 cache description.
std::array<uint32_t, 4> cacheLeaf(int type, int level, int ways, int partitions, int line, int sets);

// A current processor of this vendor: leaves 4, 7, 0xB, extended leaves up to 0x80000008,
// AVX enabled by the operating system; caches 32 KB data and instruction, 256 KB, 8 MB.
RecordedCpu modernCpu();
// An old processor of this vendor: largest basic leaf 2 (caches by leaf-2 descriptors),
// SSE without SSE2, no OSXSAVE.
RecordedCpu oldCpu();
// A processor of another vendor, whose largest leaf-4 cache is an instruction cache.
RecordedCpu otherVendorCpu();
