// Big-number addition, subtraction, multiplication and multiply-accumulate, in clocks per call
// over the operands' bit length. The result has room for four times the operand words, so the
// accumulation of qelsMAC_BN_I never runs out of room.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "qelcp/bignum.h"

static tbIterator<int> len;
static _cpBigNum* a;
static _cpBigNum* b;
static _cpBigNum* r;
static bool bMul;

namespace {

class TimBN_Add : public PerCallTest<NumberCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        bMul = funcName().found("Mul") || funcName().found("MAC");
        m_parms.push_back(&len);
        len.init(bMul ? "bitSrcLength" : "bitLength");
        static const int kBits[] = {64, 128, 160, 192, 224, 256, 384, 512, 1024, 2048, 4096};
        for (int bits : kBits)
            len.add(bits);
        return true;
    }

    bool initData() override
    {
        const int words = len.value() / 32;
        const int shift = tbGetVectorShift();
        return createBN(words, a, 0) && createBN(words, b, shift) && createBN(4 * words, 0, r, 2 * shift);
    }

    void flushData() override
    {
        deleteBN(a);
        deleteBN(b);
        deleteBN(r);
    }
};

}  // namespace

LX_TIMING(qelsAdd_BN, qelsAdd_BN(a, b, r))
LX_TIMING(qelsSub_BN, qelsSub_BN(a, b, r))
LX_TIMING(qelsMul_BN, qelsMul_BN(a, b, r))
LX_TIMING(qelsMAC_BN_I, qelsMAC_BN_I(a, b, r))

LX_REG(TimBN_Add, qelsAdd_BN);
LX_REG(TimBN_Add, qelsSub_BN);
LX_REG(TimBN_Add, qelsMul_BN);
LX_REG(TimBN_Add, qelsMAC_BN_I);
