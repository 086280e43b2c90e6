// Extension-field arithmetic in the NYSA2 pairing tower: negation, inversion, squaring,
// addition, subtraction, multiplication and the two exponentiations, in clocks per call, in
// GF(q^2), GF(q^6) and GF(q^12) over the 256-bit Barreto-Naehrig prime q; the
// exponentiations without and with a scratch buffer. The whole tower is built for every row.
#include "suites/gfp_arith_common.h"
#include "suites/lxcp_gfpparams.h"

static tbIterator<bool> useWorkBuffer;
static tbIterator<int> extDegree;
static _cpGFp* pFq;
static _cpGFp* pFq2;
static _cpGFp* pFq6;
static _cpGFp* pFq12;
static GFpOperands s;          // s.gf: the field under test, pFq2, pFq6 or pFq12
static _cpBigNum* pPrime;      // q, borrowed from the field tests' shared primes
static int primeBitsize;
static int extDeg;

namespace {

class TimGFpx : public cpgfpTest {
public:
    using cpgfpTest::cpgfpTest;

    bool canStart() override
    {
        gfpWorkBufferParm(*this, useWorkBuffer);
        m_parms.push_back(&extDegree);
        extDegree.init("extension degree");
        static const int kDegrees[] = {2, 6, 12};
        for (int degree : kDegrees)
            extDegree.add(degree);
        return true;
    }

    // Another degree than 2, 6 or 12 leaves no field to test: the first element reports it.
    bool initData() override
    {
        pPrime = underlyingPrime(fixNYSA2);
        primeBitsize = getGFpBitsize(fixNYSA2);
        pFq = newNYSA2_GFq();
        pFq2 = newNYSA2_GFq2(pFq);
        pFq6 = newNYSA2_GFq6(pFq2);
        pFq12 = newNYSA2_GFq12(pFq6);
        extDeg = extDegree.value();
        s.gf = extDeg == 2 ? pFq2 : extDeg == 6 ? pFq6 : extDeg == 12 ? pFq12 : nullptr;
        return gfpMakeOperands(s, primeBitsize) && gfpSetOperands(s, pPrime, tb_BNone) &&
               gfpSetExponentiation(s, funcName(), useWorkBuffer.value(), primeBitsize);
    }

    void flushData() override
    {
        gfpFreeOperands(s);
        s.gf = nullptr;
        deleteGF(pFq12);
        deleteGF(pFq6);
        deleteGF(pFq2);
        deleteGF(pFq);
    }

    void parmsToCstrm() override
    {
        tbString bits("");
        g_cstrm << (bits << primeBitsize) << tbString("bit") << tbString("NYSA2") << tbString("std");
        if (extDeg == 2 || extDeg == 6 || extDeg == 12)
            g_cstrm << tbString(extDeg == 2 ? "GF(p^2)" : extDeg == 6 ? "GF(p^2^3)" : "GF(p^2^3^2)");
        gfpWorkBufferCell(*this, useWorkBuffer);
    }
};

}  // namespace

GFP_ARITH_TIMINGS(s)

GFP_REG_INITIALISER(TimGFpx, qelsGFpNeg)
GFP_REG_INITIALISER(TimGFpx, qelsGFpInv)
GFP_REG_INITIALISER(TimGFpx, qelsGFpSqr)
GFP_REG_INITIALISER(TimGFpx, qelsGFpAdd)

static const bool reg_initialisers[] = {regInit_qelsGFpNeg(), regInit_qelsGFpInv(), regInit_qelsGFpSqr(),
                                        regInit_qelsGFpAdd()};
LX_REG(TimGFpx, qelsGFpSub);
LX_REG(TimGFpx, qelsGFpMul);
LX_REG(TimGFpx, qelsGFpExp);
LX_REG(TimGFpx, qelsGFpMultiExp);
