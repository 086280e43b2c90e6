// The curve table against the library's standard curves: records 0 to 12 hold the domain
// parameters that qelsECCPGet gives for ECCP112r1 ... TPM_BN_P256, the prime that of the curve's
// field.
#include <vector>

#include "../bench_field/fixture.h"
#include "suites/lxcp_gfpec.h"
#include "suites/lxcp_gfpparams.h"

using namespace fieldtest;

namespace {

using Library = FieldTest;

std::vector<uint32_t> trimmed(const unsigned int* data, int n)
{
    std::vector<uint32_t> w(data, data + n);
    while (w.size() > 1 && w.back() == 0)
        w.pop_back();
    return w;
}

TEST_F(Library, StandardCurves)
{
    probe::toLibrary = true;
    // The fixed primes as big numbers, without the fields (they are not needed here).
    cpgfpTest* t = registered("qelsGFpECTstPoint", "p_cpgfpec_vu.cpp");
    t->cpgfpTest::beginTest();
    for (int i = 0; i < 13; ++i) {
        const fixECoPrimeType type = (fixECoPrimeType)i;
        const EC_Fq_Params& p = EC_Fq_DataBase[i];
        SCOPED_TRACE(p.name);
        const int bits = cpgfpECTest::underlyingPrimeBitsize(type);
        int size = 0;
        ASSERT_EQ(qelStsNoErr, qelsECCPGetSize(bits, &size));
        std::vector<unsigned char> memory((size_t)size);
        _cpGFpEC* ec = reinterpret_cast<_cpGFpEC*>(memory.data());
        ASSERT_EQ(qelStsNoErr, qelsECCPInit(bits, ec));
        ASSERT_EQ(qelStsNoErr, qelsECCPSetStd((QelsECType)(ECCP112r1 + i), ec));
        _cpBigNum* got[6];
        for (_cpBigNum*& bn : got)
            bn = newBN(nullptr, 32 * p.rLen + 32);
        int cofactor = 0;
        ASSERT_EQ(qelStsNoErr, qelsECCPGet(got[0], got[1], got[2], got[3], got[4], got[5], &cofactor, ec));
        EXPECT_EQ(standin::numberWords(cpgfpECTest::underlyingPrime(type)), standin::numberWords(got[0]));
        EXPECT_EQ(trimmed(p.a, p.aLen), standin::numberWords(got[1]));
        EXPECT_EQ(trimmed(p.b, p.bLen), standin::numberWords(got[2]));
        EXPECT_EQ(trimmed(p.gx, p.gxLen), standin::numberWords(got[3]));
        EXPECT_EQ(trimmed(p.gy, p.gyLen), standin::numberWords(got[4]));
        EXPECT_EQ(trimmed(p.r, p.rLen), standin::numberWords(got[5]));
        EXPECT_EQ(p.h[0], (unsigned)cofactor);
        for (_cpBigNum*& bn : got)
            deleteBN(bn);
    }
    t->cpgfpTest::endTest();
}

}  // namespace
