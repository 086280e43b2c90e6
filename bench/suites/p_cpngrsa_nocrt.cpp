// RSA without CRT: qelsRSA_Decrypt with a key of modulus and private exponent, in clocks per
// call over the modulus size, public exponent 3. The CRT key that generation fills is only a
// step on the way and is gone before the measurement.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "intpk_common.h"
#include "qelcp/rsa.h"

// Times RSA decryption with the plain private exponent. initData creates the generators, numbers
// and key contexts, has generateKeys fill modulus and exponents through a short-lived CRT key, and
// loads modulus and private exponent into the key that is measured. The file-level pointers carry
// these results from generateKeys to initData, the timed call and the CSV output, until flushData
// releases them.
static tbIterator<int> bitLenN;
static _cpBigNum* x;
static _cpBigNum* y;
static _cpBigNum* pModulus;
static _cpBigNum* pubExp;
static _cpBigNum* prvExp;
static _cpRSAPublicKeyCtx* pRSApub;
static _cpRSAPrivateKeyCtx* pRSAprv;
static uint8_t* scratchBuffer;
static _cpPrime* pPrimeGen;
static _cpPRNG* pPRNG;

// n, e = 3 and d through a temporary CRT key and its scratch, freed on every path.
static bool generateKeys(int bits)
{
    // Each prime gets half the modulus bits, rounded up, so 2048 gives two of 1024. The generators
    // and the numbers for n, e and d must exist before this function runs.
    const int half = (bits + 1) >> 1;
    int size = 0;
    if (intpkFailed(qelsRSA_GetSizePrivateKeyType2(half, half, &size), "qelsRSA_GetSizePrivateKeyType2"))
        return false;
    _cpRSAPrivateKeyCtx* key = intpkBlock<_cpRSAPrivateKeyCtx>(size);
    // Stays null when the key initialisation below fails, and the common exit still passes it to
    // intpkFree.
    uint8_t* scratch = nullptr;
    bool ok = !intpkFailed(qelsRSA_InitPrivateKeyType2(half, half, key, size), "qelsRSA_InitPrivateKeyType2");
    if (ok) {
        size = 0;
        qelsRSA_GetBufferSizePrivateKey(&size, key);
        scratch = intpkBlock<uint8_t>(size);
        // Unlike the CRT key, which is dropped at the end, n, e and d land in numbers that outlive
        // this function.
        ok = rsaGenerateKeys(3, pModulus, pubExp, prvExp, key, scratch, pPrimeGen, pPRNG);
    }
    intpkFree(scratch);
    intpkFree(key);
    return ok;
}

namespace {

class TimRSA_woCRT : public PerCallTest<SchemeCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        m_tool.setLoopFactor(-3);
        m_parms.push_back(&bitLenN);
        rsaSizesInit(bitLenN, "bitLength");
        return true;
    }

    bool initData() override
    {
        const int bits = bitLenN.value();
        const int words = getBNLength(bits);
        if (!rsaGenerators(bits, pPRNG, pPrimeGen))
            return false;
        // The private exponent can be nearly as long as the modulus even though the public one is
        // 3, so it gets the full length while one word holds the 3.
        if (!createBN(words, x) || !createBN(words, y) || !createBN(words, pModulus) || !createBN(words, prvExp) ||
            !createBN(1, pubExp))
            return false;

        int size = 0;
        if (intpkFailed(qelsRSA_GetSizePublicKey(bits, 16, &size), "qelsRSA_GetSizePublicKey"))
            return false;
        pRSApub = intpkBlock<_cpRSAPublicKeyCtx>(size);
        if (intpkFailed(qelsRSA_InitPublicKey(bits, 16, pRSApub, size), "qelsRSA_InitPublicKey"))
            return false;
        size = 0;
        // A type 1 key holds modulus and private exponent, hence the full size twice instead of
        // the two prime halves of a type 2 key.
        if (intpkFailed(qelsRSA_GetSizePrivateKeyType1(bits, bits, &size), "qelsRSA_GetSizePrivateKeyType1"))
            return false;
        pRSAprv = intpkBlock<_cpRSAPrivateKeyCtx>(size);
        if (intpkFailed(qelsRSA_InitPrivateKeyType1(bits, bits, pRSAprv, size), "qelsRSA_InitPrivateKeyType1"))
            return false;
        if (!generateKeys(bits))
            return false;

        qelsRSA_SetPublicKey(pModulus, pubExp, pRSApub);
        // Needs the n and d that generateKeys has just written; the context was merely initialised
        // until now.
        qelsRSA_SetPrivateKeyType1(pModulus, prvExp, pRSAprv);
        size = 0;
        qelsRSA_GetBufferSizePrivateKey(&size, pRSAprv);
        // This buffer is sized for the type 1 key and is separate from the scratch used during
        // generation, which is already freed.
        scratchBuffer = intpkBlock<uint8_t>(size);
        rsaInput(x, bits, pModulus, pPRNG);
        return true;
    }

    void flushData() override
    {
        intpkFree(scratchBuffer);
        intpkFree(pRSAprv);
        intpkFree(pRSApub);
        deleteBN(prvExp);
        deleteBN(pubExp);
        deleteBN(pModulus);
        deleteBN(y);
        deleteBN(x);
        intpkFree(pPrimeGen);
        intpkFree(pPRNG);
    }

    void parmsToCstrm() override
    {
        // The sizes are taken from the generated numbers, so this must run after initData and
        // before flushData deletes them.
        int bits = 0, weight = 0;
        intpkSizeAndWeight(pModulus, &bits, &weight);
        intpkCell(bits);
        intpkSizeAndWeight(prvExp, &bits, &weight);
        intpkCell(bits);
        intpkCell(weight);
        g_cstrm << tbString("fix window");
    }
};

}  // namespace

LX_TIMING(qelsRSA_Decrypt, qelsRSA_Decrypt(x, y, pRSAprv, scratchBuffer))

LX_REG(TimRSA_woCRT, qelsRSA_Decrypt);
