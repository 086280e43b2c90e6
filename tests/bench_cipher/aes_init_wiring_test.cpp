// The key-expansion benchmark: one measured call leaves the schedule of the test's random key
// in the context, and nothing stays allocated after the combination.
#include "suites/p_cpaes_init_vu.cpp"

#include "wiring.h"

TEST(AesInitBenchWiring, MeasuredCallExpandsTheRandomKey)
{
    for (int bits : {128, 192, 256}) {
        SCOPED_TRACE(bits);
        tbTest* test = registeredTest("qelsAESInit");
        ASSERT_NE(nullptr, test);
        startTest(test);
        onlyValue<int>(keyLenBit, bits);
        ASSERT_TRUE(prepareCombination(test));
        EXPECT_EQ(0, test->m_funcCall());
        const Bytes key = copyOf(pKey.m_p8u, bits / 8);
        const Bytes block(16, 0x5A);
        Bytes out(16);
        EXPECT_EQ(0, qelsAESEncryptECB(block.data(), out.data(), 16, (const QelsAESSpec*)pAES));
        const std::string cipher = "AES-" + std::to_string(bits) + "-ECB";
        EXPECT_EQ(out, referenceMode(cipher.c_str(), REF_ECB, true, key, Bytes(), block, 0, 0));
        flushAndExpectNoBlocks(test);
    }
}
