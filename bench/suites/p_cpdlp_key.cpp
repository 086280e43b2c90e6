// Discrete-log public keys: qelsDLPPublicKey in clocks per call over the size of P, for a
// random private key below 2^(R-1) with R half as long as P; the row shows the key's actual
// size and weight.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "intpk_common.h"

static tbStepIterator<int> bitSizeP;
static int bitSizeR;
static _cpDLP* pDLP;
static _cpPRNG* pPRNG;
static _cpBigNum* pPrvKey;
static _cpBigNum* pPubKey;
static int PrvKeySize;
static int PrvKeyWeight;

namespace {

class TimDLP_KEY : public PerCallTest<SchemeCallCells> {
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
        bitSizeR = bitsP / 2;
        if (!dlpDomain(bitsP, bitSizeR, false, pPRNG, pDLP) || !createBN(getBNLength(bitSizeR), pPrvKey) ||
            !createBN(getBNLength(bitsP), pPubKey))
            return false;
        if (intpkFailed(qelsPRNGen_BN(pPrvKey, bitSizeR - 1, pPRNG), "qelsPRNGen_BN"))
            return false;
        intpkSizeAndWeight(pPrvKey, &PrvKeySize, &PrvKeyWeight);
        return true;
    }

    void flushData() override
    {
        intpkFree(pPRNG);
        intpkFree(pDLP);
        deleteBN(pPrvKey);
        deleteBN(pPubKey);
    }

    void parmsToCstrm() override
    {
        bitSizeP.toCStream(g_cstrm);
        intpkCell(PrvKeySize);
        intpkCell(PrvKeyWeight);
    }
    void parmsNameToCstrm() override
    {
        g_cstrm << tbString("bitSizeP") << tbString("privateKeySize") << tbString("privateKeyWeight");
    }
};

}  // namespace

LX_TIMING(qelsDLPPublicKey, qelsDLPPublicKey(pPrvKey, pPubKey, pDLP))

LX_REG(TimDLP_KEY, qelsDLPPublicKey);
