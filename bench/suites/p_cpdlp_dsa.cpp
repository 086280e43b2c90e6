// DSA over generated domain parameters (160-bit subgroup order): qelsDLPSignDSA and
// qelsDLPVerifyDSA in clocks per call over the size of P. Every timed signature uses the one
// ephemeral pair stored in the context; verification checks a signature made in the set-up
// against the signer's public key.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include <vector>

#include "intpk_common.h"

static tbStepIterator<int> bitSizeP;
static _cpDLP* pDLP;
static _cpPRNG* pPRNG;
static _cpBigNum* pMsg;
static _cpBigNum* pSignR;
static _cpBigNum* pSignS;
static _cpBigNum* pEphPrvKey;
static _cpBigNum* pEphPubKey;
static _cpBigNum* pSttPrvKey;
static _cpBigNum* pSttPubKey;
static QelDLPResult resultDLP;

static const int kOrderWords = 5;

// A heap big number of `words` words, outside the tracked blocks; none when the size query
// fails.
static _cpBigNum* heapBN(std::vector<uint8_t>& room, int words)
{
    int size = 0;
    qelsBigNumGetSize(words, &size);
    if (size <= 0)
        return nullptr;
    room.assign((size_t)size, 0);
    _cpBigNum* bn = (_cpBigNum*)room.data();
    qelsBigNumInit(words, bn);
    return bn;
}

// A random odd 160-bit digest, reduced modulo R when R is the smaller.
static bool makeDigest(int wordsP)
{
    std::vector<uint8_t> roomP, roomR, roomG;
    _cpBigNum* p = heapBN(roomP, wordsP);
    _cpBigNum* r = heapBN(roomR, kOrderWords);
    _cpBigNum* g = heapBN(roomG, wordsP);
    qelsDLPGet(p, r, g, pDLP);
    if (!lxcpTest::createBN(kOrderWords, pMsg))
        return false;
    uint32_t cmp = qelCmpEqual;
    qelsCmp_BN(r, pMsg, &cmp);
    if (cmp == qelCmpLess)
        qelsMod_BN(pMsg, r, pMsg);
    return true;
}

namespace {

class TimDSA : public PerCallTest<SchemeCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        dlpSizesInit(m_tool, m_parms, bitSizeP, 1024, 64);
        return true;
    }

    bool initData() override
    {
        const int bitsP = bitSizeP.value();
        const int wordsP = getBNLength(bitsP);
        if (!dlpDomain(bitsP, 160, true, pPRNG, pDLP) || !makeDigest(wordsP))
            return false;
        if (!createBN(kOrderWords, pSignR) || !createBN(kOrderWords, pSignS) || !createBN(kOrderWords, pEphPrvKey) ||
            !createBN(wordsP, pEphPubKey) || !createBN(kOrderWords, pSttPrvKey) || !createBN(wordsP, pSttPubKey))
            return false;
        if (!dlpKeyPair(pEphPrvKey, pEphPubKey, pDLP, pPRNG) || !dlpKeyPair(pSttPrvKey, pSttPubKey, pDLP, pPRNG) ||
            intpkFailed(qelsDLPSetKeyPair(pEphPrvKey, pEphPubKey, pDLP), "qelsDLPSetKeyPair"))
            return false;
        if (funcName().found("Sign") || !funcName().found("Verify"))
            return true;
        return !intpkFailed(qelsDLPSignDSA(pMsg, pSttPrvKey, pSignR, pSignS, pDLP), "qelsDLPSignDSA") &&
               !intpkFailed(qelsDLPSetKeyPair(nullptr, pSttPubKey, pDLP), "qelsDLPSetKeyPair");
    }

    void flushData() override
    {
        intpkFree(pPRNG);
        intpkFree(pDLP);
        deleteBN(pMsg);
        deleteBN(pSignR);
        deleteBN(pSignS);
        deleteBN(pEphPrvKey);
        deleteBN(pEphPubKey);
        deleteBN(pSttPrvKey);
        deleteBN(pSttPubKey);
    }

    void parmsToCstrm() override
    {
        bitSizeP.toCStream(g_cstrm);
        g_cstrm << tbString("160");
    }
    void parmsNameToCstrm() override { g_cstrm << tbString("bitSizeP") << tbString("bitSizeR"); }
};

}  // namespace

LX_TIMING(qelsDLPSignDSA, qelsDLPSignDSA(pMsg, pSttPrvKey, pSignR, pSignS, pDLP))
LX_TIMING(qelsDLPVerifyDSA, qelsDLPVerifyDSA(pMsg, pSignR, pSignS, &resultDLP, pDLP))

LX_REG(TimDSA, qelsDLPSignDSA);
LX_REG(TimDSA, qelsDLPVerifyDSA);
