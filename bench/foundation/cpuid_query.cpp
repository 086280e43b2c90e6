/*
 * Reads single CPUID leaves through qelGetCpuFeatures, passing the request tag in place of a mask.
 * The largest cache is taken from the support layer first; leaf 4 is walked here only when that
 * gives no size, as for a vendor the layer does not accept.
 */
#include "foundation/cpuid_query.h"

#include "foundation/cpu_support.h"
#include "foundation/tb_string.h"

namespace {

// Leaf-4 walks stop here even if a processor never reports the terminating cache type 0.
const uint32_t kMaxCacheSubleaves = 32;

void query(uint32_t regs[4], uint32_t leaf, uint32_t subleaf)
{
    uint64_t tag = QEL_CPUINFO_REQUEST_TAG;
    regs[0] = leaf;
    regs[1] = 0;
    regs[2] = subleaf;
    regs[3] = 0;
    // Without CPUID the layer answers nothing: the registers read as zeros.
    if (qelGetCpuFeatures(&tag, regs) != 0)
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
}

}  // namespace

CPUID::CPUID(uint32_t leaf, uint32_t subleaf)
{
    // These two leaves report the ranges themselves, so they are read without a range check; other
    // leaves are compared with the maximum of their own range, basic or extended.
    if (leaf == 0 || leaf == 0x80000000u) {
        query(m_reg, leaf, subleaf);
        return;
    }
    uint32_t top[4];
    query(top, leaf > 0x80000000u ? 0x80000000u : 0, 0);
    if (leaf <= top[0])
        query(m_reg, leaf, subleaf);
    else
        m_reg[0] = m_reg[1] = m_reg[2] = m_reg[3] = 0;
}

int tbGetMaxCacheSizeB()
{
    int size = 0;
    if (qelGetMaxCacheSizeB(&size) == 0 && size > 0)
        return size;
    if (CPUID(0, 0).getBits(0, 31, 0) < 4)
        return 0;
    int largest = 0;
    for (uint32_t subleaf = 0; subleaf < kMaxCacheSubleaves; subleaf++) {
        CPUID c(4, subleaf);
        if (c.getBits(0, 4, 0) == 0)
            break;
        const int32_t bytes = (int32_t)((c.getBits(2, 31, 0) + 1) * (c.getBits(1, 11, 0) + 1) *
                                        (c.getBits(1, 21, 12) + 1) * (c.getBits(1, 31, 22) + 1));
        // A negative value means the product did not fit in 31 bits; the walk ends with the
        // largest size so far.
        if (bytes < 0)
            break;
        if (bytes > largest)
            largest = bytes;
    }
    return largest;
}
