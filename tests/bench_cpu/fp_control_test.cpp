/*
 * Checks the control and status handling of the x87 unit and of SSE: the raw register primitives,
 * the watcher classes tb87 and tbSSX, their texts, the abstract control format and the NaN tests.
 * The watchers are driven in the order start, computation, stop, query, and what they gathered
 * stays until clear. Control words and flags belong to the running thread and outlive a test, so
 * the tests that change them use the FpState fixture, which saves and restores both registers and
 * the shared exception defaults.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>

#include "foundation/cpu_support.h"
#include "foundation/fp_control.h"
#include "foundation/fp_primitives.h"
#include "recorded_cpus.h"

namespace {

// The state after a processor reset: all six exceptions masked and rounding to nearest in both
// units, with 64-bit precision on the x87.
const uint32_t kPowerOnCW = 0x37F;
const uint32_t kPowerOnMXCSR = 0x1F80;

// x87 division by zero; the result is dropped so that only the flag remains.
void x87DivideByZero()
{
    // Zero is loaded first and one on top of it, so st is divided by st(1) = 0. The two pops leave
    // the register stack as deep as before; without them repeated calls would overflow its eight
    // slots.
    __asm__ volatile("fldz\n\tfld1\n\tfdiv %%st(1), %%st\n\tfstp %%st(0)\n\tfstp %%st(0)" : : : "st", "st(1)");
}

// SSE division by zero (the benchmark computes on SSE in both targets).
void sseDivideByZero()
{
    // Volatile keeps the compiler from folding the division, which would leave the flag in MXCSR
    // unset.
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
}

// Every test leaves the processor as it found it.
class FpState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cw = qelFpuSsx4TS(FPU_GET_CW, 0, 0);
        m_mxcsr = qelFpuSsx4TS(SSX_GET, 0, 0);
        qelFpuSsx4TS(FPU_CLEAR, 0, 0);
    }
    void TearDown() override
    {
        // The flags go first: restoring a control word that unmasks an exception whose flag is
        // still set would make it pending, and the next waiting x87 instruction would trap.
        qelFpuSsx4TS(FPU_CLEAR, 0, 0);
        qelFpuSsx4TS(FPU_SET_CW, m_cw, 0xFFFF);
        qelFpuSsx4TS(SSX_SET, m_mxcsr, 0xFFFF);
        // These defaults are static, so a value left by setExceptionValue would reach the watchers
        // of later tests.
        ts87Base::Exception = 0x3B;
        tsSSXBase::Exception = 0x1F80;
    }
    uint32_t m_cw = 0, m_mxcsr = 0;
};

TEST_F(FpState, PrimitivesSetUnderMask)
{
    qelFpuSsx4TS(FPU_SET_CW, kPowerOnCW, 0xFFFF);
    // The new word is the old one outside the mask and the given value inside it, so 0x37F becomes
    // 0x340. The later value 0x1FF counts only as 0x3F under the mask, which leads back to 0x37F.
    EXPECT_EQ(qelFpuSsx4TS(FPU_SET_CW, 0, 0x3F), kPowerOnCW);  // unmask all, previous CW back
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_CW, 0, 0) & 0x3F, 0u);
    EXPECT_EQ(qelFpuSsx4TS(FPU_SET_CW, 0x1FF, 0x3F) & 0xFFF, 0x340u);  // only the six masks change
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_CW, 0, 0) & 0xFFF, kPowerOnCW);

    const uint32_t before = qelFpuSsx4TS(SSX_GET, 0, 0) & ~0x6000u;
    EXPECT_EQ(qelFpuSsx4TS(SSX_SET, 0x6000, 0x6000), before);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0) & 0x6000, 0x6000u);

    const uint32_t cw = qelFpuSsx4TS(FPU_GET_CW, 0, 0);
    const uint32_t mxcsr = qelFpuSsx4TS(SSX_GET, 0, 0);
    // An unknown operation returns 0 and leaves both control registers as they were.
    for (uint32_t op : {0u, 8u, 100u})
        EXPECT_EQ(qelFpuSsx4TS(op, 1, 1), 0u) << op;
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_CW, 0, 0), cw);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0), mxcsr);
}

TEST_F(FpState, ClearReturnsTheFlagsItClears)
{
    qelFpuSsx4TS(FPU_SET_CW, kPowerOnCW, 0xFFFF);  // everything masked
    // With the exception masked the division does not trap; it sets the sticky zero-divide flag,
    // 0x4, which stays until it is cleared.
    x87DivideByZero();
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_SW, 0, 0) & 0x4, 0x4u);
    EXPECT_EQ(qelFpuSsx4TS(FPU_CLEAR, 0, 0) & 0x4, 0x4u);
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_SW, 0, 0) & 0x3F, 0u);
}

TEST_F(FpState, DefaultsAfterInit)
{
    qelFpuSsx4TS(FPU_SET_CW, kPowerOnCW, 0xFFFF);
    qelFpuSsx4TS(SSX_SET, kPowerOnMXCSR, 0xFFFF);
    tb87 x87;
    // Creating the watcher already programs the processor: 0x27B means round to nearest, 53-bit
    // precision and every exception masked except zero-divide (0x4).
    EXPECT_EQ(ts87Base::getCW() & 0xFFFF, 0x27Bu);
    tbSSX ssx;
    // This is the reset value 0x1F80 plus flush-to-zero, 0x8000.
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0), 0x9F80u);
    // The word kept in the object is a different thing from the one in the register and is still 0
    // here.
    EXPECT_EQ(x87.getCW(), 0u);
    EXPECT_EQ(ssx.get(), 0u);

    // -W: only the precision exception stays masked, from the next init on.
    tb87::setExceptionValue(0x20);
    tbSSX::setExceptionValue(0x1000);
    EXPECT_EQ(ts87Base::getCW() & 0x3F, 0x3Bu);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0) & 0x1F80, 0x1F80u);
    x87.init();
    ssx.init();
    EXPECT_EQ(ts87Base::getCW() & 0x3F, 0x20u);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0) & 0x1F80, 0x1000u);
}

TEST_F(FpState, ControlTexts)
{
    // The text gives rounding (bits 10 and 11), precision (bits 8 and 9) and then the masked
    // exceptions. In 0x27B these are 0, 2 and 0x3B, so "Near", "53" and every name but Zerodivide.
    EXPECT_EQ(ts87Base::strCW(0x27B), tbString("Near 53 Invalid Denormal Overflow Underflow Inexact "));
    EXPECT_EQ(ts87Base::strCW(0xF3F), tbString("Zero 64 Invalid Denormal Zerodivide Overflow Underflow Inexact "));
    EXPECT_EQ(ts87Base::strCW(0x504), tbString("Down Zerodivide "));  // precision 0x100 has no name
    EXPECT_EQ(ts87Base::strCW(0x800), tbString("Up 24 "));

    tsSSXBase ssx;
    ASSERT_TRUE(ssx.m_hasSSE);
    EXPECT_EQ(ssx.strCW(0x9F80),
              tbString("Near Invalid Denormal Zerodivide Overflow Underflow Inexact FlushToZero "));
    // 0x3000 is the inexact mask, 0x1000, plus the rounding bit for down, 0x2000. The clear top
    // bit gives NoFlushToZero.
    EXPECT_EQ(ssx.strCW(0x3000), tbString("Down Inexact NoFlushToZero "));
}

TEST_F(FpState, StatusTexts)
{
    struct Case {
        uint32_t sw;
        const char* text;
        bool bad;
    };
    // A "?" marks the flags that make a result bad and "_" the inexact flag, which does not: 0x20
    // alone passes, while 0x24 adds zero-divide (0x4) and fails.
    const Case cases[] = {
        {0, "Ok", false},
        {0x20, "_Inexact ", false},
        {0x24, "?Zerodivide _Inexact ", true},
        {0x3F, "?Invalid ?Denormal ?Zerodivide ?Overflow ?Underflow _Inexact ", true},
        {0x10C0, "Ok", false},  // no flag among the bits above the six
    };
    tsSSXBase ssxBase;
    for (const Case& k : cases) {
        EXPECT_EQ(ts87Base::strSW(k.sw), tbString(k.text)) << k.sw;
        EXPECT_EQ(ssxBase.strExceptionState(k.sw), tbString(k.text)) << k.sw;
        tb87 x87;
        x87.m_sw = k.sw;
        EXPECT_EQ(x87.badStatus(), k.bad) << k.sw;
        tbSSX ssx;
        ssx.m_mxcsr = k.sw;
        EXPECT_EQ(ssx.badStatus(), k.bad) << k.sw;
    }
}

TEST_F(FpState, WatchersSeeTheFlagsOfATimedRun)
{
    tb87 x87;
    tbSSX ssx;
    // The constructor of tb87 leaves zero-divide unmasked, so without this the division below
    // would raise SIGFPE.
    x87.m_base->disableExceptions();
    ssx.m_base->disableExceptions();

    x87.start();
    ssx.start();
    x87DivideByZero();
    sseDivideByZero();
    x87.stop();
    ssx.stop();
    EXPECT_TRUE(x87.badStatus());
    EXPECT_TRUE(x87.strSW().found("?Zerodivide "));
    EXPECT_TRUE(ssx.badStatus());
    EXPECT_TRUE(ssx.strExceptionState().found("?Zerodivide "));

    // Accumulated until cleared; start does not clear MXCSR's flags, clear does.
    x87.clear();
    // Nothing is computed between this start and stop. The zero-divide flag from the earlier
    // division is still in MXCSR and is picked up again.
    ssx.start();
    ssx.stop();
    EXPECT_FALSE(x87.badStatus());
    EXPECT_TRUE(ssx.badStatus());
    ssx.clear();
    ssx.start();
    ssx.stop();
    EXPECT_FALSE(ssx.badStatus());
    EXPECT_EQ(ssx.strExceptionState(), tbString("Ok"));
}

TEST_F(FpState, CopiesKeepTheirOwnBase)
{
    tb87 a;
    a.m_cw = 0x27B;
    a.m_sw = 0x24;
    tb87 b(a);
    // Copying and assigning carry over the recorded words but not the base pointer, so two
    // watchers do not share one base object.
    EXPECT_NE(b.m_base, a.m_base);
    EXPECT_EQ(b.getSW(), 0x24u);
    tb87 c;
    ts87Base* own = c.m_base;
    c = a;
    EXPECT_EQ(c.m_base, own);
    EXPECT_EQ(c.getCW(), 0x27Bu);

    tbSSX s;
    s.m_mxcsr = 0x9F84;
    tbSSX t(s);
    EXPECT_NE(t.m_base, s.m_base);
    EXPECT_TRUE(t.badStatus());
}

TEST_F(FpState, WithoutSSE)
{
    RecordedCpu c = oldCpu();
    c.leaf(1)[3] &= ~(1u << 25);  // MMX only
    CpuReplay replay(c);
    tbSSX ssx;
    EXPECT_FALSE(ssx.m_base->m_hasSSE);
    // The word has the zero-divide flag, 0x4, set. Without SSE it must still not count as bad, and
    // the texts must not be decoded from it.
    ssx.m_mxcsr = 0x9F84;
    EXPECT_FALSE(ssx.badStatus());
    EXPECT_EQ(ssx.strCW(), tbString("cpu has not SSX extension"));
    EXPECT_EQ(ssx.strExceptionState(), tbString("cpu has not SSX extension"));
    ssx.stop();
    EXPECT_EQ(ssx.m_base->get(), 0u);
}

TEST_F(FpState, VectorRegistersFilledWithOnes)
{
    uint32_t lanes[4] = {0, 0, 0, 0};
    qelFpuSsx4TS(SSX_DESTROY, 0, 0);
    // An unaligned store is used because the array need not lie on a 16-byte boundary. One
    // register is looked at for the whole set.
    __asm__ volatile("movups %%xmm7, %0" : "=m"(lanes));
    for (uint32_t lane : lanes)
        EXPECT_EQ(lane, 0xFFFFFFFFu);
}

TEST_F(FpState, AbstractControlFormat)
{
    qelFpuSsx4TS(FPU_SET_CW, kPowerOnCW, 0xFFFF);
    // With a mask of 0 the call only reads. Rounding to nearest and 64-bit precision are both 0 in
    // the abstract format, so just the six exception masks show.
    EXPECT_EQ(qel_control87(0, 0), 0x8001Fu);
    // Round up, 53-bit precision, zero-divide unmasked.
    EXPECT_EQ(qel_control87(QEL_RC_UP | QEL_PC_53, QEL_MCW_RC | QEL_MCW_PC | QEL_EM_ZERODIVIDE),
              0x80017u | QEL_RC_UP | QEL_PC_53);
    // 0x800 is round up, 0x200 is 53-bit precision and 0x3B is the masks without 0x4. Zero-divide
    // was in the mask argument but not in the value, which unmasks it.
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_CW, 0, 0) & 0x1F3F, 0xA3Bu);
    EXPECT_EQ(qelCwToAbstract(0x13F) & QEL_MCW_PC, 0u);  // the reserved precision field
    EXPECT_EQ(qelAbstractToCw(0x30000) & 0x300, 0u);
    // Going to the abstract format and back drops the reserved bit 0x40 and keeps the rest of this
    // word.
    EXPECT_EQ(qelAbstractToCw(qelCwToAbstract(0x1C7F)), 0x1C3Fu);

    qelFpuSsx4TS(FPU_SET_CW, kPowerOnCW, 0xFFFF);
    x87DivideByZero();
    EXPECT_EQ(qel_clear87(), QEL_EM_ZERODIVIDE);
    EXPECT_EQ(qel_status87(), 0u);

    qel_set_rcpc_fpu(0x400, 0xC00);
    EXPECT_EQ(qelFpuSsx4TS(FPU_GET_CW, 0, 0) & 0xC00, 0x400u);
    qel_set_rc_ssx(0x2000);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0) & 0x6000, 0x2000u);
    qel_set_cw_ssx(0x9F80);
    // The call returns the old MXCSR and loads the reset value, so flush-to-zero goes as well as
    // the flags.
    EXPECT_EQ(qel_clear_ssx(), 0x9F80u);
    EXPECT_EQ(qelFpuSsx4TS(SSX_GET, 0, 0), 0x1F80u);
    EXPECT_GE(qel_tst_daz_ssx(), 0);
}

TEST(FpClassify, NanAndFinite)
{
    auto fromBits = [](uint64_t b) {
        double d;
        memcpy(&d, &b, sizeof d);
        return d;
    };
    struct Case {
        uint64_t bits;
        int nan, finite;
    };
    // An exponent field of all ones means infinity when the fraction is zero and NaN otherwise, so
    // 0x7FF0000000000000 and 0x7FF0000000000001 fall into different classes.
    const Case cases[] = {
        {0x7FF8000000000000ULL, 1, 0},  // quiet NaN
        {0xFFF8000000000001ULL, 1, 0},  // negative quiet NaN
        {0x7FF0000000000001ULL, 1, 0},  // signalling NaN
        {0x7FF4000000000000ULL, 1, 0},  // signalling NaN, high payload bit
        {0x7FF0000000000000ULL, 0, 0},  // +infinity
        {0xFFF0000000000000ULL, 0, 0},  // -infinity
        {0x7FEFFFFFFFFFFFFFULL, 0, 1},  // largest finite
        {0x0000000000000001ULL, 0, 1},  // smallest subnormal
        {0x0000000000000000ULL, 0, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(qel_isnan(fromBits(k.bits)), k.nan) << std::hex << k.bits;
        EXPECT_EQ(qel_finite(fromBits(k.bits)), k.finite) << std::hex << k.bits;
    }
}

#if defined(__x86_64__)
// qemu-user need not raise x87 faults, so the trap is checked on the machine only.
sigjmp_buf g_trap;
// The handler jumps out because returning would run the faulting instruction again. Saving the
// signal mask in sigsetjmp lets the jump unblock SIGFPE.
void onFpe(int) { siglongjmp(g_trap, 1); }

TEST_F(FpState, DefaultControlWordTrapsDivisionByZero)
{
    struct sigaction action, previous;
    memset(&action, 0, sizeof action);
    action.sa_handler = onFpe;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGFPE, &action, &previous), 0);

    tb87 x87;  // zero-divide unmasked
    volatile bool trapped = false;
    if (sigsetjmp(g_trap, 1) == 0) {
        x87DivideByZero();
        // An unmasked x87 exception is delivered at the next waiting x87 instruction, not at the
        // division itself; fwait makes sure that happens inside this branch.
        __asm__ volatile("fwait");
    } else {
        trapped = true;
    }
    // The old handler returns before the checks, so that a later SIGFPE cannot jump into this
    // finished test.
    sigaction(SIGFPE, &previous, nullptr);
    qelFpuSsx4TS(FPU_CLEAR, 0, 0);
    EXPECT_TRUE(trapped);
    EXPECT_TRUE(ts87Base::strSW(qelFpuSsx4TS(FPU_GET_SW, 0, 0)) == tbString("Ok"));
}
#endif

}  // namespace
