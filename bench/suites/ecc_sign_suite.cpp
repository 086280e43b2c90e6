// The signature benchmarks' test class (suites/ecc_sign_suite.h).
#include "suites/ecc_sign_suite.h"

#include "foundation/tb_cstream.h"

namespace {

// The signing function of a verification name: "qelsECCPVerifyDSA" gives "qelsECCPSignDSA".
tbString signingName(const tbString& verifyName)
{
    // For "qelsECCPVerifyNR" the first 8 characters "qelsECCP" stay, "Verify" fills positions 8 to
    // 13 and is dropped, and "NR" from position 14 on ends the result "qelsECCPSignNR". The
    // offsets hold only for names with "Verify" right after an 8-character prefix.
    return verifyName.substr(0, 8) + "Sign" + verifyName.substr(14);
}

}  // namespace

bool cpECCSignTest::canStart()
{
    if (m_precomputed) {
        addPrecomputedCurveParameter(m_s.flag);
    } else {
        addCurveParameter(m_s.flag);
        addCurveParameter(m_s.bitSize);
    }
    isVerify = funcName().found("Verify");
    if (isVerify)
        signName = signingName(funcName());
    return true;
}

// Walks one list at a time by keeping just that list in m_parms while the base class does the
// stepping. m_stdPass records which list is current, and initData and parmsToCstrm branch on it.
bool cpECCSignTest::canContinue()
{
    if (m_precomputed)
        return cp_eccTest::canContinue();
    if (m_firstStep) {
        m_stdPass = true;
        m_parms.clear();
        m_parms.push_back(&m_s.flag);
        return cp_eccTest::canContinue();
    }
    if (!m_stdPass)
        return cp_eccTest::canContinue();
    if (cp_eccTest::canContinue())
        return true;
    // The curves are done: the sizes follow, from the first.
    m_stdPass = false;
    m_parms.clear();
    m_parms.push_back(&m_s.bitSize);
    // This call is not the first step, so the new list is set to its first value here; an empty
    // list gives false and ends the test.
    return m_s.bitSize.firstValue();
}

bool cpECCSignTest::initData()
{
    cpECCSignStatics& s = m_s;
    const QelsECType type = s.flag.value();
    if (m_stdPass) {
        s.feBitSize = getFeBitSize(type);
        if (!createECC(type, s.pECC))
            return false;
    } else {
        s.feBitSize = s.bitSize.value();
        if (!createECC(s.feBitSize, s.pECC))
            return false;
    }
    // Private keys and signature halves are numbers modulo the order, so their length follows the
    // order, which can be a bit longer than the field.
    const int words = getBNLength(getOrderBitSize(s.pECC));
    // A precomputed test never leaves the standard pass, so `type` is the curve the context was
    // just made for.
    if (m_precomputed && !bindGxyTable(type, s.pECC))
        return false;
    // The && and || chain fixes the order: points and numbers exist before key generation fills
    // them, and both pairs exist before the context takes them.
    if (!createPoint(s.feBitSize, s.pECC, s.pEphPublic) || !createPoint(s.feBitSize, s.pECC, s.pDevPublic) ||
        !createBN(words, s.pEphPrivate) || !createBN(words, s.pDevPrivate) ||
        !callGenKeyPair(s.pEphPrivate, s.pEphPublic, s.pECC, qelsPRNGen, cpPRNGState) ||
        !callGenKeyPair(s.pDevPrivate, s.pDevPublic, s.pECC, qelsPRNGen, cpPRNGState) ||
        !callSetKeyPair(s.pEphPrivate, s.pEphPublic, 0, s.pECC) || !callSetKeyPair(s.pDevPrivate, nullptr, 1, s.pECC))
        return false;
    if (!createBN(words, s.pSignC) || !createBN(words, s.pSignD) ||
        !createBN(getBNLength(s.feBitSize) - 1, s.pMsgDigest))
        return false;
    // A signing test needs no signature beforehand, since its timed calls write pSignC and pSignD.
    if (!isVerify)
        return true;
    // A failed signing fails the set-up, so verification is not timed on a signature that was
    // never written.
    return callSign(s.pMsgDigest, s.pDevPrivate, s.pSignC, s.pSignD, s.pECC) &&
           callSetKeyPair(nullptr, s.pDevPublic, 1, s.pECC);
}

void cpECCSignTest::flushData()
{
    deleteECC(m_s.pECC);
    deletePoint(m_s.pEphPublic);
    deletePoint(m_s.pDevPublic);
    deleteBN(m_s.pEphPrivate);
    deleteBN(m_s.pDevPrivate);
    deleteBN(m_s.pSignC);
    deleteBN(m_s.pSignD);
    deleteBN(m_s.pMsgDigest);
}

void cpECCSignTest::parmsToCstrm()
{
    bitSizeCell(m_s.feBitSize);
    g_cstrm << tbString("bit");
    // Precomputed tests keep m_stdPass true and so get past this return.
    if (!m_stdPass)
        return;
    m_s.flag.toCStream(g_cstrm);
    g_cstrm << tbString(m_precomputed ? "tbl:on" : "tbl:off");
}

bool cpECCSignTest::callSign(const _cpBigNum* msgDigest, const _cpBigNum* regPrivate, _cpBigNum* signC,
                             _cpBigNum* signD, _cpGFpEC* ecc)
{
    const struct {
        const char* name;
        QelStatusCode (*sign)(const _cpBigNum*, const _cpBigNum*, _cpBigNum*, _cpBigNum*, _cpGFpEC*);
    } signers[] = {{"qelsECCPSignDSA", qelsECCPSignDSA}, {"qelsECCPSignNR", qelsECCPSignNR}};
    // The name must match a row exactly; a warning from the signer still counts as success, and a
    // worse result fails the set-up.
    for (const auto& s : signers)
        if (signName == tbString(s.name))
            return checkStatus(s.sign(msgDigest, regPrivate, signC, signD, ecc), signName) <= TB_RES_WRN;
    return false;
}
