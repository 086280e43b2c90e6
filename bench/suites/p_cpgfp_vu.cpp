// Prime-field arithmetic: negation, inversion, square root, squaring, addition, subtraction,
// multiplication and the two exponentiations, in clocks per call, on each fixed prime in a
// field with the prime's own method record ("std") and with the arbitrary-prime one ("com");
// the exponentiations without and with a scratch buffer.
#include "suites/gfp_arith_common.h"
#include "suites/lxcp_gfpparams.h"

static tbIterator<bool> useWorkBuffer;
static tbIterator<bool> useCommonMethod;
static cpGFTypeItr gf_type;
static GFpOperands s;          // s.gf: the field of the current prime and method
static _cpBigNum* pPrime;      // borrowed from the field tests' shared primes
static int primeBitSize;

namespace {

class TimGFp : public cpgfpTest {
public:
    using cpgfpTest::cpgfpTest;

    bool canStart() override
    {
        gfpWorkBufferParm(*this, useWorkBuffer);
        m_parms.push_back(&useCommonMethod);
        useCommonMethod.init("use_comm_method");
        useCommonMethod.add(false);
        useCommonMethod.add(true);
        m_parms.push_back(&gf_type);
        gf_type.init();
        gf_type.addAll();
        return true;
    }

    bool initData() override
    {
        const fixPrimeType type = gf_type.value();
        pPrime = underlyingPrime(type);
        primeBitSize = getGFpBitsize(type);
        if (!createGF(s.gf, type, useCommonMethod.value()) || !gfpMakeOperands(s, primeBitSize))
            return false;
        const unsigned int kOne = 1;
        _cpBigNum* one = newBN(&kOne, 32);
        const bool set = gfpSetOperands(s, pPrime, one);
        deleteBN(one);
        return set && gfpSetExponentiation(s, funcName(), useWorkBuffer.value(), primeBitSize);
    }

    void flushData() override
    {
        gfpFreeOperands(s);
        deleteGF(s.gf);
    }

    void parmsToCstrm() override
    {
        tbString bits("");
        g_cstrm << (bits << primeBitSize) << tbString("bit");
        gf_type.toCStream(g_cstrm);
        g_cstrm << tbString(useCommonMethod.value() ? "com" : "std");
        gfpWorkBufferCell(*this, useWorkBuffer);
    }
};

}  // namespace

GFP_ARITH_TIMINGS(s)
LX_TIMING(qelsGFpSqrt, qelsGFpSqrt(s.a, s.r, s.gf))

GFP_REG_INITIALISER(TimGFp, qelsGFpNeg)
GFP_REG_INITIALISER(TimGFp, qelsGFpInv)
GFP_REG_INITIALISER(TimGFp, qelsGFpSqrt)
GFP_REG_INITIALISER(TimGFp, qelsGFpSqr)
GFP_REG_INITIALISER(TimGFp, qelsGFpAdd)

static const bool reg_initialisers[] = {regInit_qelsGFpNeg(), regInit_qelsGFpInv(), regInit_qelsGFpSqrt(),
                                        regInit_qelsGFpSqr(), regInit_qelsGFpAdd()};
LX_REG(TimGFp, qelsGFpSub);
LX_REG(TimGFp, qelsGFpMul);
LX_REG(TimGFp, qelsGFpExp);
LX_REG(TimGFp, qelsGFpMultiExp);
