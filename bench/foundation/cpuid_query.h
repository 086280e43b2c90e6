// One CPUID query, read through the CPU-support layer, with bit-field access; and the size
// of the largest cache for the report title.
#pragma once

#include <stdint.h>

class CPUID {
public:
    // The registers of CPUID(leaf, subleaf), or four zeros when the processor's largest
    // basic (or extended) leaf is below `leaf`.
    CPUID(uint32_t leaf, uint32_t subleaf);

    // Bits hi..lo of register reg (0 EAX, 1 EBX, 2 ECX, 3 EDX), shifted down to bit 0.
    uint32_t getBits(int reg, int hi, int lo) const { return m_reg[reg] << (31 - hi) >> (31 - hi + lo); }
    uint32_t getBit(int reg, int bit) const { return getBits(reg, bit, bit); }
    uint32_t getByte(int reg, int n) const { return getBits(reg, 8 * n + 7, 8 * n); }

private:
    uint32_t m_reg[4];
};

// Largest cache in bytes, 0 when none is found: the layer's detection when it succeeds,
// else the largest cache of the leaf-4 walk, instruction caches included.
int tbGetMaxCacheSizeB();
