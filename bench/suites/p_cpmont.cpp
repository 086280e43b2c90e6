// Montgomery arithmetic: setting a modulus, conversion into Montgomery form, the product and
// exponentiation, in clocks per call over the modulus length. Operands have one bit less than
// the modulus, so they lie below it.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include "qelcp/montgomery.h"

static tbIterator<int> len;  // bits, although the name says dwords
static tbDefault<int> lenA;
static tbDefault<int> lenB;
static lxVector n(lx32u);    // the modulus words of qelsMontSet
static _cpMontgomery* m;
static _cpBigNum* a;
static _cpBigNum* b;
static _cpBigNum* r;

namespace {

class TimMont : public PerCallTest<MontCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        m_parms.push_back(&len);
        if (!funcName().found("Set"))
            m_parms.push_back(&lenA);
        if (funcName().found("Mul") || funcName().found("Exp"))
            m_parms.push_back(&lenB);
        len.init("length(dwords)");
        static const int kBits[] = {64,   128,  160,  192,  224,  256,  384,  512,  768,  1024, 1280,
                                    1536, 1792, 2048, 2304, 2560, 2816, 3072, 3328, 3584, 3840, 4096};
        for (int bits : kBits)
            len.add(bits);
        lenA.init(1, "length-1", "");
        lenB.init(1, "length-1", "");
        return true;
    }

    bool initData() override
    {
        const int bits = len.value();
        const int words = bits / 32;
        if (!funcName().found("Set")) {
            lenA.m_value = bits - 1;
            if (funcName().found("Mul") || funcName().found("Exp"))
                lenB.m_value = bits - 1;
        }
        const int shift = tbGetVectorShift();
        if (!n.createVector(words, SET_RANDOM, 0, 0) || !createBN_1(words, a, shift) ||
            !createBN_1(words, b, 2 * shift) || !createBN(words, r, 3 * shift) ||
            !createMont((QelsExpMethod)0, words, m, 4 * shift))
            return false;
        // An odd modulus of exactly `bits` bits for the measured qelsMontSet; m keeps its own.
        n.m_p32u[0] |= 1u;
        n.m_p32u[words - 1] |= 0x80000000u;
        return true;
    }

    void flushData() override
    {
        n.deleteVector();
        deleteBN(a);
        deleteBN(b);
        deleteBN(r);
        deleteMont(m);
    }
};

}  // namespace

// The length is read and divided inside every timed call.
LX_TIMING(qelsMontSet, qelsMontSet(n.m_p32u, len.value() / 32, m))
LX_TIMING(qelsMontForm, qelsMontForm(a, m, r))
LX_TIMING(qelsMontMul, qelsMontMul(a, b, m, r))
LX_TIMING(qelsMontExp, qelsMontExp(a, b, m, r))

LX_REG(TimMont, qelsMontSet);
LX_REG(TimMont, qelsMontForm);
LX_REG(TimMont, qelsMontMul);
LX_REG(TimMont, qelsMontExp);
