#include "foundation/fp_primitives.h"

#include <cpuid.h>
#include <string.h>
#include <xmmintrin.h>

#include "foundation/tb_string.h"

// x87 access without FWAIT: a pending unmasked exception must not fire inside the watcher,
// it belongs to the timed code that raised it.
namespace {

inline uint32_t fnstcw()
{
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void fldcw(uint32_t cw)
{
    uint16_t w = (uint16_t)cw;
    __asm__ volatile("fldcw %0" : : "m"(w));
}

inline uint32_t fnstsw()
{
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=a"(sw));
    return sw;
}

inline void fnclex() { __asm__ volatile("fnclex"); }

inline void fwait() { __asm__ volatile("fwait"); }

// Bits 16 and up of MXCSR are reserved: writing them faults.
const uint32_t kMxcsrWritable = 0xFFFF;

// The operating system saves the YMM state: OSXSAVE and AVX in CPUID(1).ECX, then XCR0
// bits 1 and 2. XGETBV runs only when OSXSAVE says it may. Asked of the processor itself,
// never of a replaced CPUID routine, because a wrong answer here executes AVX code.
bool osSavesYmm()
{
    static int known = -1;
    if (known < 0) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        known = 0;
        if (__get_cpuid_max(0, nullptr) >= 1) {
            __cpuid_count(1, 0, a, b, c, d);
            if ((c >> 27 & 1) && (c >> 28 & 1)) {
                uint32_t lo, hi;
                __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
                known = (lo & 6) == 6;
            }
        }
    }
    return known == 1;
}

}  // namespace

uint32_t tb_set_cw_fpu(uint32_t value, uint32_t mask)
{
    uint32_t old = fnstcw();
    fldcw((old & ~mask) | (value & mask));
    return old;
}

uint32_t tb_get_cw_fpu() { return fnstcw(); }

uint32_t tb_get_sw_fpu() { return fnstsw(); }

uint32_t tb_clear_fpu()
{
    uint32_t sw = fnstsw();
    fnclex();
    return sw;
}

uint32_t tb_set_ssx(uint32_t value, uint32_t mask)
{
    uint32_t old = _mm_getcsr();
    mask &= kMxcsrWritable;
    _mm_setcsr((old & ~mask) | (value & mask));
    return old;
}

uint32_t tb_get_ssx() { return _mm_getcsr(); }

uint32_t tb_destroy_ssx()
{
    if (osSavesYmm()) {
        // All-equal compare of a zeroed register, then VZEROUPPER: XMM0..7 all ones,
        // upper halves zero, and no AVX-to-SSE transition penalty for the timed code.
        __asm__ volatile(
            "vxorps %%ymm0, %%ymm0, %%ymm0\n\t"
            "vcmpps $0, %%ymm0, %%ymm0, %%ymm0\n\t"
            "vmovaps %%ymm0, %%ymm1\n\t"
            "vmovaps %%ymm0, %%ymm2\n\t"
            "vmovaps %%ymm0, %%ymm3\n\t"
            "vmovaps %%ymm0, %%ymm4\n\t"
            "vmovaps %%ymm0, %%ymm5\n\t"
            "vmovaps %%ymm0, %%ymm6\n\t"
            "vmovaps %%ymm0, %%ymm7\n\t"
            "vzeroupper"
            : : : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    } else {
        __asm__ volatile(
            "xorps %%xmm0, %%xmm0\n\t"
            "cmpeqps %%xmm0, %%xmm0\n\t"
            "movaps %%xmm0, %%xmm1\n\t"
            "movaps %%xmm0, %%xmm2\n\t"
            "movaps %%xmm0, %%xmm3\n\t"
            "movaps %%xmm0, %%xmm4\n\t"
            "movaps %%xmm0, %%xmm5\n\t"
            "movaps %%xmm0, %%xmm6\n\t"
            "movaps %%xmm0, %%xmm7"
            : : : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    }
    return 0;
}

uint32_t qelFpuSsx4TS(uint32_t op, uint32_t value, uint32_t mask)
{
    switch (op) {
    case FPU_SET_CW: return tb_set_cw_fpu(value, mask);
    case FPU_GET_CW: return tb_get_cw_fpu();
    case FPU_GET_SW: return tb_get_sw_fpu();
    case FPU_CLEAR: return tb_clear_fpu();
    case SSX_SET: return tb_set_ssx(value, mask);
    case SSX_GET: return tb_get_ssx();
    case SSX_DESTROY: return tb_destroy_ssx();
    default: return 0;
    }
}

// --- The abstract control format ---------------------------------------------------------

namespace {

struct BitPair {
    uint32_t x87, abstract;
};

const BitPair kExceptionBits[] = {
    {0x01, QEL_EM_INVALID},  {0x02, QEL_EM_DENORMAL},  {0x04, QEL_EM_ZERODIVIDE},
    {0x08, QEL_EM_OVERFLOW}, {0x10, QEL_EM_UNDERFLOW}, {0x20, QEL_EM_INEXACT},
};

uint32_t exceptionsToAbstract(uint32_t word)
{
    uint32_t r = 0;
    for (const BitPair& b : kExceptionBits)
        if (word & b.x87)
            r |= b.abstract;
    return r;
}

}  // namespace

uint32_t qelCwToAbstract(uint32_t cw)
{
    uint32_t r = exceptionsToAbstract(cw);
    r |= (cw & 0xC00) >> 2;  // rounding: 0x400 down, 0x800 up, 0xC00 toward zero
    switch (cw & 0x300) {
    case 0x000: r |= QEL_PC_24; break;
    case 0x200: r |= QEL_PC_53; break;
    default: break;  // 0x300 is 64-bit; the reserved 0x100 reads as 64-bit too
    }
    if (cw & 0x1000)
        r |= QEL_IC_AFFINE;
    return r;
}

uint32_t qelAbstractToCw(uint32_t control)
{
    uint32_t cw = 0;
    for (const BitPair& b : kExceptionBits)
        if (control & b.abstract)
            cw |= b.x87;
    cw |= (control & QEL_MCW_RC) << 2;
    switch (control & QEL_MCW_PC) {
    case QEL_PC_64: cw |= 0x300; break;
    case QEL_PC_53: cw |= 0x200; break;
    default: break;  // 24-bit, and the undefined 0x30000 with it
    }
    if (control & QEL_IC_AFFINE)
        cw |= 0x1000;
    return cw;
}

uint32_t qel_control87(uint32_t value, uint32_t mask)
{
    fwait();
    uint32_t now = (value & mask) | (qelCwToAbstract(fnstcw()) & ~mask);
    fldcw(qelAbstractToCw(now));
    return now;
}

uint32_t qel_status87()
{
    fwait();
    return exceptionsToAbstract(fnstsw());
}

uint32_t qel_clear87()
{
    uint32_t sw = fnstsw();
    fnclex();
    return exceptionsToAbstract(sw);
}

void qel_set_cw_fpu(uint32_t cw) { fldcw(cw & 0xFFFF); }

void qel_set_rcpc_fpu(uint32_t value, uint32_t mask)
{
    uint32_t cw = fnstcw();
    if ((cw & mask) != value)
        fldcw((cw & ~mask) | value);
}

void qel_set_cw_ssx(uint32_t mxcsr) { _mm_setcsr(mxcsr & kMxcsrWritable); }

void qel_set_rc_ssx(uint32_t rc)
{
    uint32_t m = _mm_getcsr();
    if ((m & 0x6000) != rc)
        _mm_setcsr(((m & ~0x6000u) | rc) & kMxcsrWritable);
}

uint32_t qel_clear_ssx()
{
    uint32_t old = _mm_getcsr();
    _mm_setcsr(0x1F80);
    return old;
}

int qel_tst_daz_ssx()
{
    struct alignas(16) Area {
        unsigned char bytes[512];
    } area;
    memset(&area, 0, sizeof area);
    __asm__ volatile("fxsave %0" : "=m"(area));
    uint32_t mxcsrMask;
    memcpy(&mxcsrMask, area.bytes + 28, sizeof mxcsrMask);
    // A zero field stands for the default mask 0xFFBF, which lacks denormals-are-zero.
    return mxcsrMask != 0 && (mxcsrMask & 0x40) != 0;
}

namespace {
uint64_t bitsOf(double x)
{
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    return b;
}
}  // namespace

int qel_isnan(double x)
{
    uint64_t b = bitsOf(x);
    uint32_t top = (uint32_t)(b >> 48);
    if ((top & 0x7FF8) == 0x7FF8)
        return 1;  // quiet
    return (top & 0x7FF8) == 0x7FF0 && (b & 0x0007FFFFFFFFFFFFull) != 0;  // signalling
}

int qel_finite(double x) { return (bitsOf(x) >> 52 & 0x7FF) != 0x7FF; }
