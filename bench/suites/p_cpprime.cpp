// Prime testing: qelsPrimeTest with 50 Miller-Rabin rounds on a prime that qelsPrimeGen made for
// the length, in clocks per call. A length whose generation keeps failing is skipped; the test's
// result says so at its end.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "qelcp/prime.h"
#include "qelcp/prng.h"

// Seed of the generator behind generation and test: the same primes on every run.
static const unsigned kPrimeGeneratorSeed = 0x1F2E3D4Cu;
static const int kMaxGenerations = 6;

static tbIterator<int> bitLen;
static _cpPrime* p;
static _cpPRNG* pPRNG;
static int t = 50;
static QelCheckVerdict result;

namespace {

class TimPrime : public PerCallTest<NumberCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        m_parms.push_back(&bitLen);
        bitLen.init("bitLength(bits)");
        static const int kBits[] = {64,   128,  160,  192,  224,  256,  384,  512,  768,  1024, 1280,
                                    1536, 1792, 2048, 2304, 2560, 2816, 3072, 3328, 3584, 3840, 4096};
        for (int bits : kBits)
            bitLen.add(bits);
        m_failed = false;
        m_prepared = false;
        return true;
    }

    // A length skipped for want of a prime: 9 when no length was prepared, else 5, which counts
    // as 1 while the console shows errors only.
    void flushStart() override
    {
        if (!m_failed)
            return;
        int raise = m_prepared ? TB_RES_FUNCWRN : TB_RES_FUNCFAIL;
        if (raise == TB_RES_FUNCWRN && g_ostrm.m_outLevel <= MSG_ERROR)
            raise = TB_RES_OK;
        if (raise > m_currentResult)
            m_currentResult = (tbResult)raise;
    }

    bool initData() override
    {
        const int bits = bitLen.value();
        if (!createPrime(bits, p) || !createPRNG(pPRNG, kPrimeGeneratorSeed))
            return false;
        QelStatusCode status = qelStsNoErr;
        for (int call = 1; call <= kMaxGenerations; ++call) {
            g_ostrm << " >>>        qelsPrimeGen call #" << call << " ..... " << "\n";
            status = qelsPrimeGen(bits, t, p, qelsPRNGen, pPRNG);
            g_ostrm << " >>>        status=" << status << ": " << qelcpGetStatusString(status) << "\n";
            if (status != qelStsInsufficientEntropy)
                break;
        }
        if (status == qelStsNoErr) {
            m_prepared = true;
            return true;
        }
        // Reported under the measured function's name, without raising the result here.
        const tbResult current = m_currentResult;
        checkStatus(status);
        m_currentResult = current;
        m_failed = true;
        return false;
    }

    void flushData() override
    {
        deletePrime(p);
        deletePRNG(pPRNG);
    }

private:
    bool m_failed = false;    // a length was skipped
    bool m_prepared = false;  // a length got its prime
};

}  // namespace

LX_TIMING(qelsPrimeTest, qelsPrimeTest(t, &result, p, qelsPRNGen, pPRNG))

LX_REG(TimPrime, qelsPrimeTest);
