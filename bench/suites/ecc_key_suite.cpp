// The key-pair benchmarks' test class (suites/ecc_key_suite.h).
#include "suites/ecc_key_suite.h"

#include "foundation/tb_cstream.h"

bool cpECCKeyTest::canStart()
{
    if (m_precomputed)
        addPrecomputedCurveParameter(m_s.flag);
    else
        addCurveParameter(m_s.flag);
    // The timed key generation re-seeds from pSeed, so it lasts from here to endTest instead of
    // being remade per combination; one left from an earlier start is released first.
    deleteBN(m_s.pSeed);
    if (!createBN(1, m_s.pSeed))
        return false;
    const unsigned seed = SEED;
    qelsSet_BN(qelBigNumPositive, 1, &seed, m_s.pSeed);
    return true;
}

bool cpECCKeyTest::initData()
{
    const QelsECType type = m_s.flag.value();
    m_s.feBitSize = getFeBitSize(type);
    // The order matters: the table is bound to a curve that already exists, and the point is made
    // for that curve.
    if (!createECC(type, m_s.pECC) || (m_precomputed && !bindGxyTable(type, m_s.pECC)) ||
        !createPoint(m_s.feBitSize, m_s.pECC, m_s.pP))
        return false;
    // The order's size is read from the curve context, so this must follow createECC.
    const int n = getBNLength(getOrderBitSize(m_s.pECC));
    return createBN(n, m_s.pK) && createBN(n, n - 1, m_s.pL) &&
           callGenKeyPair(m_s.pK, m_s.pP, m_s.pECC, qelsPRNGen, cpPRNGState);
}

void cpECCKeyTest::flushData()
{
    deleteECC(m_s.pECC);
    deletePoint(m_s.pP);
    deleteBN(m_s.pK);
    deleteBN(m_s.pL);
}

void cpECCKeyTest::endTest()
{
    cp_eccTest::endTest();
    deleteBN(m_s.pSeed);
}

void cpECCKeyTest::parmsToCstrm()
{
    // The size is the one the latest initData stored.
    bitSizeCell(m_s.feBitSize);
    g_cstrm << tbString("bit");
    m_s.flag.toCStream(g_cstrm);
    g_cstrm << tbString(m_precomputed ? "tbl:on" : "tbl:off");
}

void cpECCKeyTest::parmsNameToCstrm()
{
    g_cstrm << tbString("feBitSize") << tbString("") << tbString("flag");
}
