// RSA: qelsRSA_Encrypt with the public key and qelsRSA_Decrypt with the CRT key, in clocks per
// call over the modulus size (outer) and the public exponent (inner). Keys and input come from
// a generator left in its initial state, so every run measures the same numbers.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "intpk_common.h"
#include "qelcp/rsa.h"

// Prepares an RSA key pair and one input number, then times a public-key or a CRT private-key
// operation on it. initData builds the generators first, then the numbers, both key contexts and
// their scratch buffers, and draws the keys and the input from the same random generator. The
// pointers are shared at file level because the timed expressions and the CSV output read them
// until flushData releases them.
static tbIterator<int> bitLenN;
static tbIterator<unsigned int> publicExpValue;
static _cpBigNum* x;
static _cpBigNum* y;
static _cpBigNum* pModulus;
static _cpBigNum* pubExp;
static _cpRSAPublicKeyCtx* pRSApub;
static _cpRSAPrivateKeyCtx* pRSAprv;
static uint8_t* scratchPubBuffer;
static uint8_t* scratchPrivBuffer;
static _cpPrime* pPrimeGen;
static _cpPRNG* pPRNG;

namespace {

class TimRSAnew : public PerCallTest<SchemeCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        m_tool.setLoopFactor(-3);
        m_parms.push_back(&bitLenN);
        rsaSizesInit(bitLenN, "N-bitLength");
        m_parms.push_back(&publicExpValue);
        publicExpValue.init("public exp value");
        publicExpValue.add(3);
        // Decryption runs with exponent 3 alone. The three encryption exponents each have two one
        // bits but are 2, 5 and 17 bits long, so the runs differ in exponent length.
        if (funcName().found("Encrypt")) {
            publicExpValue.add(17);
            publicExpValue.add(65537);
        }
        return true;
    }

    bool initData() override
    {
        const int bits = bitLenN.value();
        const int words = getBNLength(bits);
        // Rounding up lets the two prime halves cover an odd size: 1024 gives 512, 1025 would give
        // 513.
        const int half = (bits + 1) >> 1;
        if (!rsaGenerators(bits, pPRNG, pPrimeGen))
            return false;
        // One 32-bit word is enough for the public exponent, as 65537 needs 17 bits; the other
        // numbers are as long as the modulus.
        if (!createBN(words, x) || !createBN(words, y) || !createBN(words, pModulus) || !createBN(1, pubExp))
            return false;

        int size = 0;
        if (intpkFailed(qelsRSA_GetSizePublicKey(bits, 32, &size), "qelsRSA_GetSizePublicKey"))
            return false;
        pRSApub = intpkBlock<_cpRSAPublicKeyCtx>(size);
        if (intpkFailed(qelsRSA_InitPublicKey(bits, 32, pRSApub, size), "qelsRSA_InitPublicKey"))
            return false;
        size = 0;
        if (intpkFailed(qelsRSA_GetSizePrivateKeyType2(half, half, &size), "qelsRSA_GetSizePrivateKeyType2"))
            return false;
        pRSAprv = intpkBlock<_cpRSAPrivateKeyCtx>(size);
        if (intpkFailed(qelsRSA_InitPrivateKeyType2(half, half, pRSAprv, size), "qelsRSA_InitPrivateKeyType2"))
            return false;
        size = 0;
        // Key generation takes this scratch buffer as an argument, so it is sized from the
        // initialised but still empty private key.
        qelsRSA_GetBufferSizePrivateKey(&size, pRSAprv);
        scratchPrivBuffer = intpkBlock<uint8_t>(size);

        // The null argument stands where the private exponent would go; the CRT key does without
        // it.
        if (!rsaGenerateKeys(publicExpValue.value(), pModulus, pubExp, nullptr, pRSAprv, scratchPrivBuffer, pPrimeGen,
                             pPRNG))
            return false;
        qelsRSA_SetPublicKey(pModulus, pubExp, pRSApub);
        size = 0;
        qelsRSA_GetBufferSizePublicKey(&size, pRSApub);
        scratchPubBuffer = intpkBlock<uint8_t>(size);
        // The input depends on the modulus and continues the random stream after key generation,
        // so moving this call would change the measured numbers.
        rsaInput(x, bits, pModulus, pPRNG);
        return true;
    }

    void flushData() override
    {
        intpkFree(scratchPrivBuffer);
        intpkFree(scratchPubBuffer);
        intpkFree(pRSAprv);
        intpkFree(pRSApub);
        deleteBN(pubExp);
        deleteBN(pModulus);
        deleteBN(y);
        deleteBN(x);
        intpkFree(pPrimeGen);
        intpkFree(pPRNG);
    }

    void parmsToCstrm() override
    {
        int bits = 0, weight = 0;
        intpkSizeAndWeight(pModulus, &bits, &weight);
        intpkCell(bits);
        // Both branches write three cells after the modulus size, which keeps the CSV columns
        // aligned between the two functions.
        if (funcName().found("Encrypt")) {
            intpkSizeAndWeight(pubExp, &bits, &weight);
            intpkCell(bits);
            intpkCell(weight);
            publicExpValue.toCStream(g_cstrm);
        } else {
            g_cstrm << tbString("-") << tbString("-") << tbString("CRT");
        }
    }
};

}  // namespace

// Both operations read x and write y, so decryption works on the generated input and not on an
// encryption result.
LX_TIMING(qelsRSA_Encrypt, qelsRSA_Encrypt(x, y, pRSApub, scratchPubBuffer))
LX_TIMING(qelsRSA_Decrypt, qelsRSA_Decrypt(x, y, pRSAprv, scratchPrivBuffer))

LX_REG(TimRSAnew, qelsRSA_Encrypt);
LX_REG(TimRSAnew, qelsRSA_Decrypt);
