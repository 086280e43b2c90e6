// The SM2 signature benchmarks' test class (suites/ecc_sm2_suite.h).
#include "suites/ecc_sm2_suite.h"

#include "foundation/tb_base.h"
#include "foundation/tb_cstream.h"

namespace {

const int kGeneratorSeedBits = 160;

// Reports the status under `name` and accepts warnings, so only results above TB_RES_WRN stop the
// set-up.
bool passes(QelStatusCode status, const char* name)
{
    return lxTest::checkStatus(status, tbString(name)) <= TB_RES_WRN;
}

// Takes the pointer by reference, so the caller's own static becomes null and not a copy.
template <class T>
void release(T*& block)
{
    tbFree(block);
    block = nullptr;
}

}  // namespace

bool cpECCSM2Test::canStart()
{
    // "qelsECCPVerifySM2" turns into "qelsECCPSignSM2": 8 characters kept, the 6 of "Verify"
    // replaced, the rest from position 14 appended. A signing test leaves signName unset, as
    // initData then skips callSign.
    isVerify = funcName().found("Verify");
    if (isVerify)
        signName = funcName().substr(0, 8) + "Sign" + funcName().substr(14);
    return true;
}

bool cpECCSM2Test::initData()
{
    cpECCSM2Statics& s = m_s;
    const int bits = s.feBitSize;
    // One variable serves every size query, so each block must be allocated before the next query
    // overwrites it.
    int size = 0;
    if (!passes(qelsPRNGGetSize(&size), "qelsPRNGGetSize"))
        return false;
    s.PRNG = (_cpPRNG*)tbMalloc(size, 0, 0, nullptr);
    if (!passes(qelsPRNGInit(kGeneratorSeedBits, s.PRNG), "qelsPRNGInit") ||
        !passes(qelsECCPGetSize(bits, &size), "qelsECCPGetSize"))
        return false;
    s.pECC = (_cpGFpEC*)tbMalloc(size, 0, 0, nullptr);
    // The context is initialised for the field size first and only then given the SM2 parameters,
    // which the table bound below belongs to.
    if (!passes(qelsECCPInit(bits, s.pECC), "qelsECCPInit") || !passes(qelsECCPSetStd(SM2, s.pECC), "qelsECCPSetStd"))
        return false;
    if (m_precomputed && !passes(qelsECCPBindGxyTblStdSM2(s.pECC), "qelsECCPBindGxyTblStdSM2"))
        return false;
    if (!passes(qelsECCPPointGetSize(bits, &size), "qelsECCPPointGetSize"))
        return false;
    // Both points have the same field size, so one query covers the two blocks.
    s.pRegPublic = (_cpGFpECPoint*)tbMalloc(size, 0, 0, nullptr);
    s.pEphPublic = (_cpGFpECPoint*)tbMalloc(size, 0, 0, nullptr);
    if (!passes(qelsECCPPointInit(bits, s.pRegPublic), "qelsECCPPointInit") ||
        !passes(qelsECCPPointInit(bits, s.pEphPublic), "qelsECCPPointInit"))
        return false;
    // 256 / 32 gives 8 words, enough for numbers modulo the 256-bit SM2 order. The division rounds
    // down, so a size that is not a multiple of 32 would come out a word short.
    const int words = bits / 32;
    // Both pairs draw from the same generator, the ephemeral one first; swapping the two calls
    // would change the keys.
    if (!createBN(words, s.pEphPrivate) || !createBN(words, s.pRegPrivate) ||
        !passes(qelsECCPGenKeyPair(s.pEphPrivate, s.pEphPublic, s.pECC, qelsPRNGen, s.PRNG), "qelsECCPGenKeyPair") ||
        !passes(qelsECCPGenKeyPair(s.pRegPrivate, s.pRegPublic, s.pECC, qelsPRNGen, s.PRNG), "qelsECCPGenKeyPair") ||
        !createBN(words, s.pSignR) || !createBN(words, s.pSignS) || !createBN(DIGEST_WORDS, s.pMsgDigest))
        return false;
    // Signing tests are ready here; a verification test also needs its signature, and failing to
    // make it fails the set-up.
    return !isVerify || callSign(s.pMsgDigest, s.pRegPrivate, s.pEphPrivate, s.pSignR, s.pSignS, s.pECC);
}

void cpECCSM2Test::flushData()
{
    // The first four blocks came straight from tbMalloc and go back through release; the numbers
    // came from createBN and go back through deleteBN.
    release(m_s.PRNG);
    release(m_s.pECC);
    release(m_s.pEphPublic);
    release(m_s.pRegPublic);
    deleteBN(m_s.pEphPrivate);
    deleteBN(m_s.pRegPrivate);
    deleteBN(m_s.pSignR);
    deleteBN(m_s.pSignS);
    deleteBN(m_s.pMsgDigest);
}

void cpECCSM2Test::parmsToCstrm()
{
    tbString size("");
    g_cstrm << (size << m_s.feBitSize) << tbString("bit") << tbString("SM2")
            << tbString(m_precomputed ? "tbl:on" : "tbl:off");
}

bool cpECCSM2Test::callSign(const _cpBigNum* msgDigest, const _cpBigNum* regPrivate, const _cpBigNum* ephPrivate,
                            _cpBigNum* signR, _cpBigNum* signS, _cpGFpEC* ecc)
{
    if (!(signName == tbString("qelsECCPSignSM2")))
        return false;
    return passes(qelsECCPSignSM2(msgDigest, regPrivate, ephPrivate, signR, signS, ecc), "qelsECCPSignSM2");
}
