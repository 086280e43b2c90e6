// Diffie-Hellman over generated domain parameters: qelsDLPSharedSecretDH in clocks per call
// over the size of P, the subgroup order half as long.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "intpk_common.h"

// These operands sit at file scope because the LX_TIMING expression, outside the class, names
// them; initData fills them and flushData releases them.
static tbStepIterator<int> bitSizeP;
static int bitSizeR;
static _cpDLP* pDLP;
static _cpPRNG* pPRNG;
static _cpBigNum* pShareKey;
static _cpBigNum* pPrvKeyA;
static _cpBigNum* pPubKeyA;
static _cpBigNum* pPrvKeyB;
static _cpBigNum* pPubKeyB;

namespace {

class TimDH : public PerCallTest<SchemeCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        dlpSizesInit(m_tool, m_parms, bitSizeP, 4096, 256);
        return true;
    }

    bool initData() override
    {
        const int bitsP = bitSizeP.value();
        // For a 2048-bit P this gives a 1024-bit R.
        bitSizeR = bitsP / 2;
        // Public keys and the shared secret are residues modulo P and need its full length;
        // private keys are sized by the shorter R.
        const int wordsP = getBNLength(bitsP);
        const int wordsR = getBNLength(bitSizeR);
        // The order matters: dlpKeyPair needs the domain, the generator and both numbers of its
        // pair, and && stops at the first failure.
        return dlpDomain(bitsP, bitSizeR, false, pPRNG, pDLP) && createBN(wordsP, pShareKey) &&
               createBN(wordsR, pPrvKeyA) && createBN(wordsP, pPubKeyA) && createBN(wordsR, pPrvKeyB) &&
               createBN(wordsP, pPubKeyB) && dlpKeyPair(pPrvKeyA, pPubKeyA, pDLP, pPRNG) &&
               dlpKeyPair(pPrvKeyB, pPubKeyB, pDLP, pPRNG);
    }

    void flushData() override
    {
        intpkFree(pPRNG);
        intpkFree(pDLP);
        deleteBN(pShareKey);
        deleteBN(pPrvKeyA);
        deleteBN(pPubKeyA);
        deleteBN(pPrvKeyB);
        deleteBN(pPubKeyB);
    }

    void parmsToCstrm() override
    {
        // Cells follow the column order of parmsNameToCstrm: P, then R.
        bitSizeP.toCStream(g_cstrm);
        intpkCell(bitSizeR);
    }
    void parmsNameToCstrm() override { g_cstrm << tbString("bitSizeP") << tbString("bitSizeR"); }
};

}  // namespace

// Only A's side is timed, with B's public key as the peer value.
LX_TIMING(qelsDLPSharedSecretDH, qelsDLPSharedSecretDH(pPrvKeyA, pPubKeyB, pShareKey, pDLP))

LX_REG(TimDH, qelsDLPSharedSecretDH);
