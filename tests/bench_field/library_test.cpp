// The field benchmarks' operands in the library's own fields, every combination of the tests:
// what their recipe implies (A^(p-1) = 1 and the multi-exponentiation gives 1 in every prime
// field, the root squared is A, A times its inverse is 1 in every prime field and in GF(q^2),
// GF(q^6) and GF(q^12)) and the tower's element lengths.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "suites/lxcp_gfpparams.h"

using namespace fieldtest;

namespace {

class Library : public FieldTest {
protected:
    void SetUp() override
    {
        FieldTest::SetUp();
        probe::toLibrary = true;
    }

    // Runs `check` after the measured call of every combination of the test, which must
    // succeed; the combination's index is in the trace.
    static void eachCombination(const char* function, const char* source, const std::function<void()>& check)
    {
        cpgfpTest* t = registered(function, source);
        t->beginTest();
        ASSERT_TRUE(t->canStart());
        t->m_firstStep = true;
        for (int index = 0; t->canContinue(); ++index) {
            SCOPED_TRACE(std::string(function) + " " + source + " combination " + std::to_string(index));
            t->m_firstStep = false;
            ConsoleCapture console((OutputLevel)(MSG_ERROR | MSG_WARNING));
            if (t->initData()) {
                EXPECT_EQ(qelStsNoErr, t->m_funcCall());
                check();
            } else {
                ADD_FAILURE() << "set-up failed:\n" << console.text();
            }
            t->flushData();
        }
        t->endTest();
    }
};

// Compares x (the result of an operation on `gf`'s elements) through `test` with one element
// made for it; `test` checks the status of each library call it makes.
bool holds(_cpGFp* gf, const std::function<void(_cpGFpElement*, int*)>& test)
{
    _cpGFpElement* t = newGFelement(nullptr, 0, gf);
    int result = -1;
    if (t)
        test(t, &result);
    deleteGFelement(t);
    return result == qelGFpCompare_Equal;
}

bool isOne(const _cpGFpElement* x, _cpGFp* gf)
{
    int result = -1;
    EXPECT_EQ(qelStsNoErr, qelsGFpIsUnityElement(x, &result, gf));
    return result == qelGFpCompare_Equal;
}

TEST_F(Library, PrimeFieldExponents)
{
    eachCombination("qelsGFpExp", kPrimeSource, [] {
        const probe::Operands& c = standin::exp;
        EXPECT_TRUE(isOne((const _cpGFpElement*)c.p[2], (_cpGFp*)c.p[3])) << "A^(p-1) = 1";
    });
    eachCombination("qelsGFpMultiExp", kPrimeSource, [] {
        const probe::Operands& c = standin::multiExp;
        EXPECT_TRUE(isOne((const _cpGFpElement*)c.p[3], (_cpGFp*)c.p[4])) << "(A^(p-1))^4 = 1";
    });
}

TEST_F(Library, PrimeFieldRoots)
{
    eachCombination("qelsGFpSqrt", kPrimeSource, [] {
        const probe::Operands& c = standin::sqrt;
        const _cpGFpElement* a = (const _cpGFpElement*)c.p[0];
        const _cpGFpElement* root = (const _cpGFpElement*)c.p[1];
        _cpGFp* gf = (_cpGFp*)c.p[2];
        EXPECT_TRUE(holds(gf, [&](_cpGFpElement* t, int* result) {
            EXPECT_EQ(qelStsNoErr, qelsGFpSqr(root, t, gf));
            EXPECT_EQ(qelStsNoErr, qelsGFpCmpElement(t, a, result, gf));
        })) << "the root squared is A";
    });
}

// In the tower this holds only when each modulus is stored as the polynomial the tower's
// products reduce by (x^2 + 1, v^3 - xi, w^2 - v).
TEST_F(Library, Inverses)
{
    for (const char* source : {kPrimeSource, kTowerSource}) {
        eachCombination("qelsGFpInv", source, [] {
            const probe::Operands& c = standin::inv;
            const _cpGFpElement* a = (const _cpGFpElement*)c.p[0];
            const _cpGFpElement* inverse = (const _cpGFpElement*)c.p[1];
            _cpGFp* gf = (_cpGFp*)c.p[2];
            EXPECT_TRUE(holds(gf, [&](_cpGFpElement* t, int* result) {
                EXPECT_EQ(qelStsNoErr, qelsGFpMul(a, inverse, t, gf));
                EXPECT_EQ(qelStsNoErr, qelsGFpIsUnityElement(t, result, gf));
            })) << "A times its inverse is 1";
        });
    }
}

// GF(q^2), GF(q^6), GF(q^12): elements of 16, 48 and 96 words.
TEST_F(Library, TowerElements)
{
    std::vector<int> lengths;
    eachCombination("qelsGFpInv", kTowerSource, [&] {
        const _cpGFpElement* a = (const _cpGFpElement*)standin::inv.p[0];
        _cpGFp* gf = (_cpGFp*)standin::inv.p[2];
        std::vector<uint32_t> room(128);
        int words = 1;
        while (words <= 128 && qelsGFpGetElement(a, room.data(), words, gf) != qelStsNoErr)
            ++words;
        lengths.push_back(words);
    });
    EXPECT_EQ((std::vector<int>{16, 48, 96}), lengths);
}

}  // namespace
