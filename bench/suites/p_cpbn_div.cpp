// Big-number division, reduction, gcd and modular inverse, in clocks per call over the
// divisor's bit length. Division and reduction take a dividend twice as long as the divisor
// (the ratio is a parameter); gcd and inverse take coprime operands of one length.
#include "layer/lxbench.h"
#include "suites/per_call_test.h"

#include <climits>

#include "qelcp/bignum.h"

static tbIterator<int> len;
static tbDefault<int> len1_div_len2(0, "", "");
static int len1, len2;  // dividend and divisor bits of the combination
static _cpBigNum* a;
static _cpBigNum* m;
static _cpBigNum* q;
static _cpBigNum* r;
static uint32_t result;
static bool bDiv;

namespace {

class TimBN_Div : public PerCallTest<NumberCallCells> {
public:
    using PerCallTest::PerCallTest;

    bool canStart() override
    {
        bDiv = funcName().found("Div_") || funcName().found("Mod_");
        m_parms.push_back(&len);
        if (bDiv)
            m_parms.push_back(&len1_div_len2);
        len.init(bDiv ? "src2_length(bits)" : "length(bits)");
        static const int kBits[] = {64, 128, 160, 192, 224, 256, 384, 512, 544, 1024, 2048, 4096};
        for (int bits : kBits)
            len.add(bits);
        len1_div_len2.init(2, "src1_length/src2_length", "");
        return true;
    }

    bool initData() override
    {
        len2 = len.value();
        const long long dividend = bDiv ? (long long)len1_div_len2.value() * len2 : len2;
        // A product beyond the int range is kept as the largest int: far too long to create.
        len1 = dividend > INT_MAX ? INT_MAX : dividend < INT_MIN ? INT_MIN : (int)dividend;
        const int shift = tbGetVectorShift();
        if (!createBN(len1 / 32, a, 0) || !createBN(len2 / 32, m, shift) || !createBN(len1 / 32, q, 2 * shift) ||
            !createBN(len1 / 32, r, 3 * shift))
            return false;
        if (funcName().found("ModInv") || funcName().found("Gcd"))
            return setModInv();
        return true;
    }

    // Draws m and r afresh until a = r mod m is coprime to m; q is left holding 1.
    bool setModInv()
    {
        _cpBigNum* one = nullptr;
        const uint32_t oneWord = 1;
        bool ok = createBN(1, one) && !failed(qelsSet_BN(qelBigNumPositive, 1, &oneWord, one), "qelsSet_BN");
        do {
            ok = ok && setBN(m) && setBN(r) && !failed(qelsMod_BN(r, m, a), "qelsMod_BN") &&
                 !failed(qelsGcd_BN(a, m, q), "qelsGcd_BN") && !failed(qelsCmp_BN(q, one, &::result), "qelsCmp_BN");
        } while (ok && ::result != qelCmpEqual);
        deleteBN(one);
        return ok;
    }

    void flushData() override
    {
        deleteBN(a);
        deleteBN(m);
        deleteBN(q);
        deleteBN(r);
    }

    void parmsToCstrm() override
    {
        if (!bDiv) {
            lxcpTest::parmsToCstrm();
            return;
        }
        tbString dividend(""), divisor("");
        g_cstrm << (dividend << len1) << (divisor << len2);
    }

    void parmsNameToCstrm() override
    {
        if (bDiv)
            g_cstrm << tbString("bitLength1") << tbString("bitLength2");
        else
            g_cstrm << tbString("bitLength");
    }

private:
    static bool failed(QelStatusCode status, const char* name)
    {
        return checkStatus(status, tbString(name)) > TB_RES_WRN;
    }
};

}  // namespace

LX_TIMING(qelsDiv_BN, qelsDiv_BN(a, m, q, r))
LX_TIMING(qelsMod_BN, qelsMod_BN(a, m, q))
LX_TIMING(qelsGcd_BN, qelsGcd_BN(a, m, q))
LX_TIMING(qelsModInv_BN, qelsModInv_BN(a, m, q))

LX_REG(TimBN_Div, qelsDiv_BN);
LX_REG(TimBN_Div, qelsMod_BN);
LX_REG(TimBN_Div, qelsGcd_BN);
LX_REG(TimBN_Div, qelsModInv_BN);
