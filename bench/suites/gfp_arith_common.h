// What the prime-field and extension-field arithmetic benchmarks share: the operands of their
// measured calls, the recipe that makes them, the work-buffer parameter and cell, their timing
// functions and the registration of a test through an initialiser of its own.
//
// The recipe, in a field under test: A = R^2 for a random R (a square, so that a root exists),
// B = 0, E = p - 1 for the field's prime p (so A^E = 1), R the result; the multi-exponentiation
// takes A and E four times. The exponentiations get a scratch buffer sized for their exponent
// count (1, or 4 for the multi-exponentiation) when "use_work_buffer" is on, else none.
#pragma once

#include <stdint.h>

#include "foundation/tb_base.h"
#include "foundation/tb_cstream.h"
#include "foundation/tb_iterator.h"
#include "foundation/tb_stream.h"
#include "layer/lxbench.h"
#include "suites/lxcp_gfp.h"

enum { gfpMultiExpItems = 4 };

struct GFpOperands {
    _cpGFp* gf;  // the field under test; the source makes and frees it
    _cpGFpElement* a;
    _cpGFpElement* b;
    _cpGFpElement* r;
    _cpBigNum* e;
    _cpBigNum* ppE[gfpMultiExpItems];
    _cpGFpElement* ppA[gfpMultiExpItems];
    uint8_t* workBuffer;
};

// Appends "use_work_buffer" (false, true) for an exponentiation.
inline void gfpWorkBufferParm(lxcpTest& test, tbIterator<bool>& useWorkBuffer)
{
    if (!test.funcName().found("Exp"))
        return;
    test.parms().push_back(&useWorkBuffer);
    useWorkBuffer.init("use_work_buffer");
    useWorkBuffer.add(false);
    useWorkBuffer.add(true);
}

// The last cell of an exponentiation's row.
inline void gfpWorkBufferCell(lxcpTest& test, const tbIterator<bool>& useWorkBuffer)
{
    if (test.funcName().found("Exp"))
        g_cstrm << tbString(useWorkBuffer.value() ? "buffer" : "no buffer");
}

// A, B and R (zero) in the field, and E (0) with room for a `bits`-bit exponent; false after
// the first failure.
inline bool gfpMakeOperands(GFpOperands& s, int bits)
{
    return cpgfpTest::createGFelement(s.gf, s.a, nullptr, 0) && cpgfpTest::createGFelement(s.gf, s.b, nullptr, 0) &&
           cpgfpTest::createGFelement(s.gf, s.r, nullptr, 0) &&
           lxcpTest::createBN(lxcpTest::getBNLength(bits), 0, s.e);
}

// R random, A = R^2, E = prime - one; false after a failure line.
inline bool gfpSetOperands(GFpOperands& s, const _cpBigNum* prime, const _cpBigNum* one)
{
    return !gfpFailed(qelsGFpSetElementRandom(s.r, s.gf, qelsPRNGen, tb_gfpPRNGState), "qelsGFpSetElementRandom") &&
           !gfpFailed(qelsGFpSqr(s.r, s.a, s.gf), "qelsGFpSqr") &&
           !gfpFailed(qelsAdd_BN(prime, s.e, s.e), "qelsAdd_BN") &&
           !gfpFailed(qelsSub_BN(s.e, one, s.e), "qelsSub_BN");
}

// For an exponentiation: the scratch buffer when asked for (for `bits`-bit exponents) and the
// multi-exponentiation's items. A buffer that cannot be had fails the set-up: the row would
// otherwise time the call without one.
inline bool gfpSetExponentiation(GFpOperands& s, const tbString& func, bool buffer, int bits)
{
    if (!func.found("Exp"))
        return true;
    if (buffer) {
        int size = 0;
        const int exponents = func.found("Multi") ? gfpMultiExpItems : 1;
        if (gfpFailed(qelsGFpScratchBufferSize(exponents, bits, s.gf, &size), "qelsGFpScratchBufferSize"))
            return false;
        s.workBuffer = static_cast<uint8_t*>(tbMalloc(size, 0, 0, nullptr));
        if (s.workBuffer == nullptr)
            return false;
    }
    for (int i = 0; i < gfpMultiExpItems; ++i) {
        s.ppA[i] = s.a;
        s.ppE[i] = s.e;
    }
    return true;
}

// Frees the operands and the buffer, leaving every pointer null; the field stays.
inline void gfpFreeOperands(GFpOperands& s)
{
    for (int i = 0; i < gfpMultiExpItems; ++i) {
        s.ppE[i] = nullptr;
        s.ppA[i] = nullptr;
    }
    tbFree(s.workBuffer);
    s.workBuffer = nullptr;
    lxcpTest::deleteBN(s.e);
    cpgfpTest::deleteGFelement(s.r);
    cpgfpTest::deleteGFelement(s.b);
    cpgfpTest::deleteGFelement(s.a);
}

// The timing functions of the operations both benchmarks measure, on the operands `s`.
#define GFP_ARITH_TIMINGS(s)                                                         \
    LX_TIMING(qelsGFpNeg, qelsGFpNeg(s.a, s.r, s.gf))                                \
    LX_TIMING(qelsGFpInv, qelsGFpInv(s.a, s.r, s.gf))                                \
    LX_TIMING(qelsGFpSqr, qelsGFpSqr(s.a, s.r, s.gf))                                \
    LX_TIMING(qelsGFpAdd, qelsGFpAdd(s.a, s.b, s.r, s.gf))                           \
    LX_TIMING(qelsGFpSub, qelsGFpSub(s.a, s.b, s.r, s.gf))                           \
    LX_TIMING(qelsGFpMul, qelsGFpMul(s.a, s.b, s.r, s.gf))                           \
    LX_TIMING(qelsGFpExp, qelsGFpExp(s.a, s.e, s.r, s.gf, s.workBuffer))             \
    LX_TIMING(qelsGFpMultiExp, qelsGFpMultiExp(s.ppA, s.ppE, gfpMultiExpItems, s.r, s.gf, s.workBuffer))

// regInit_X(): registers the test of X as LX_REG does, from an initialiser function of its own
// that the source's initialisation calls before it registers its other tests.
#define GFP_REG_INITIALISER(CLASS, X) \
    static bool regInit_##X()         \
    {                                 \
        LX_REG(CLASS, X);             \
        return reg_##X;               \
    }
