/* How CPUID and XGETBV results become feature-mask bits. The library's start-up and the
 * benchmark's processor detector both use this mapping; each passes its own CPUID routine, and
 * the library its own tests of the OS-saved AVX and AVX-512 state (cp_is_avx_extension,
 * cp_is_avx512_extension), which are these tests over its CPUID and XGETBV routines. */
#ifndef QEL_CPU_FEATURE_MAP_H
#define QEL_CPU_FEATURE_MAP_H

#include <stdint.h>
#include "qelcp/core.h"

namespace qelcpu {

enum Reg : uint8_t { EAX, EBX, ECX, EDX };

/* Bits that one CPUID bit sets on its own. */
struct FeatureBit {
    QelCpuFeatureMask mask;
    uint32_t leaf;  /* 1, 7 (sub-leaf 0) or 0x80000001 */
    Reg reg;
    uint8_t bit;
};

constexpr FeatureBit kFeatureBits[] = {
    {qelCPUID_MMX, 1, EDX, 23},           {qelCPUID_SSE, 1, EDX, 25},
    {qelCPUID_SSE2, 1, EDX, 26},          {qelCPUID_SSE3, 1, ECX, 0},
    {qelCPUID_SSSE3, 1, ECX, 9},          {qelCPUID_MOVBE, 1, ECX, 22},
    {qelCPUID_SSE41, 1, ECX, 19},         {qelCPUID_SSE42, 1, ECX, 20},
    {qelCPUID_AVX, 1, ECX, 28},           {qelCPUID_AES, 1, ECX, 25},
    {qelCPUID_CLMUL, 1, ECX, 1},          {qelCPUID_RDRAND, 1, ECX, 30},
    {qelCPUID_F16C, 1, ECX, 29},          {qelCPUID_ADCOX, 7, EBX, 19},
    {qelCPUID_RDSEED, 7, EBX, 18},        {qelCPUID_SHA, 7, EBX, 29},
    {qelCPUID_AVX512F, 7, EBX, 16},       {qelCPUID_AVX512CD, 7, EBX, 28},
    {qelCPUID_AVX512ER, 7, EBX, 27},      {qelCPUID_AVX512PF, 7, EBX, 26},
    {qelCPUID_AVX512BW, 7, EBX, 30},      {qelCPUID_AVX512DQ, 7, EBX, 17},
    {qelCPUID_AVX512VL, 7, EBX, 31},      {qelCPUID_AVX512VBMI, 7, ECX, 1},
    {qelCPUID_MPX, 7, EBX, 14},           {qelCPUID_AVX512_4FMADDPS, 7, EDX, 3},
    {qelCPUID_AVX512_4VNNIW, 7, EDX, 2},  {qelCPUID_AVX512IFMA, 7, EBX, 21},
    {qelCPUID_PREFETCHW, 0x80000001, ECX, 8},
};

constexpr bool bitSet(uint32_t word, int bit) { return (word >> bit) & 1u; }

inline QelCpuFeatureMask mapLeaf(const uint32_t regs[4], uint32_t leaf)
{
    QelCpuFeatureMask m = 0;
    for (const FeatureBit& f : kFeatureBits)
        if (f.leaf == leaf && bitSet(regs[f.reg], f.bit))
            m |= f.mask;
    return m;
}

/* Whether the OS saves a register state: leaf 1 ECX has every bit of `leaf1Ecx` (OSXSAVE among
 * them, so XGETBV is executed only where it exists) and XCR0 has every bit of `xcr0`. */
template <class Cpuid, class Xgetbv>
bool osSavesState(Cpuid cpuid, Xgetbv xgetbv, uint32_t leaf1Ecx, uint64_t xcr0)
{
    uint32_t r[4];
    cpuid(r, 1, 0);
    if ((r[ECX] & leaf1Ecx) != leaf1Ecx)
        return false;
    return (xgetbv() & xcr0) == xcr0;
}

constexpr uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr uint64_t kXcr0Avx = 0x6;     /* SSE and AVX state */
constexpr uint64_t kXcr0Avx512 = 0xE0; /* opmask, ZMM0-15 upper halves, ZMM16-31 */

/* The OS saves the AVX state: leaf 1 ECX bits 27 and 28, XCR0 bits 1 and 2. */
template <class Cpuid, class Xgetbv>
bool avxEnabledByOs(Cpuid cpuid, Xgetbv xgetbv)
{
    return osSavesState(cpuid, xgetbv, kOsxsave | kAvx, kXcr0Avx);
}
/* The OS saves the AVX-512 state: leaf 1 ECX bit 27, XCR0 bits 5, 6 and 7. */
template <class Cpuid, class Xgetbv>
bool avx512EnabledByOs(Cpuid cpuid, Xgetbv xgetbv)
{
    return osSavesState(cpuid, xgetbv, kOsxsave, kXcr0Avx512);
}

/* The whole detection: cpuid(regs, leaf, subleaf) fills EAX..EDX; avxOs() and avx512Os() tell
 * whether the OS saves the AVX and the AVX-512 state (each reads leaf 1 on its own). */
template <class Cpuid, class AvxOs, class Avx512Os>
QelCpuFeatureMask detectWith(Cpuid cpuid, AvxOs avxOs, Avx512Os avx512Os)
{
    uint32_t r[4];
    cpuid(r, 0, 0);
    const uint32_t maxBasic = r[EAX];
    cpuid(r, 0x80000000u, 0);
    const uint32_t maxExtended = r[EAX];

    uint32_t l1[4];
    cpuid(l1, 1, 0);
    QelCpuFeatureMask m = mapLeaf(l1, 1);
    if ((l1[ECX] & (kOsxsave | kAvx)) == (kOsxsave | kAvx) && avxOs())
        m |= qelAVX_ENABLEDBYOS;

    if (maxBasic >= 7) {
        uint32_t l7[4];
        cpuid(l7, 7, 0);
        m |= mapLeaf(l7, 7);
        if (avx512Os())
            m |= qelAVX512_ENABLEDBYOS;
        if (bitSet(l1[ECX], 12) && bitSet(l7[EBX], 3) && bitSet(l7[EBX], 5) && bitSet(l7[EBX], 8))
            m |= qelCPUID_AVX2;
    }
    if (maxExtended >= 0x80000001u) {
        cpuid(r, 0x80000001u, 0);
        m |= mapLeaf(r, 0x80000001u);
    }
    if ((l1[EAX] & 0xFF0) == 0xB10)
        m |= qelCPUID_FAMILYB1;
    return m;
}

/* The whole detection, the OS-state tests made with the same cpuid and xgetbv() (XCR0). */
template <class Cpuid, class Xgetbv>
QelCpuFeatureMask detect(Cpuid cpuid, Xgetbv xgetbv)
{
    return detectWith(
        cpuid, [&] { return avxEnabledByOs(cpuid, xgetbv); }, [&] { return avx512EnabledByOs(cpuid, xgetbv); });
}

}  // namespace qelcpu

#endif
