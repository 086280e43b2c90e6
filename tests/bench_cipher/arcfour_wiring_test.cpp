// The RC4 benchmark hands the library the data it prepared: consecutive measured calls give the
// key stream of a plain RC4 over the test's 256-byte key, continued from call to call.
#include "suites/p_cpmsg_arcfour_vu.cpp"

#include "wiring.h"

namespace {

// RC4 key stream of `n` bytes.
Bytes rc4Stream(const Bytes& key, size_t n)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = (uint8_t)i;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[(size_t)i % key.size()]) & 255;
        std::swap(s[i], s[j]);
    }
    Bytes out(n);
    for (size_t k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[k] = s[(s[i] + s[j]) & 255];
    }
    return out;
}

TEST(ArcfourBenchWiring, CallsContinueTheKeyStream)
{
    for (const char* func : {"qelsARCFourEncrypt", "qelsARCFourDecrypt"}) {
        for (int length : {1, 3, 64}) {
            SCOPED_TRACE(testing::Message() << func << " length " << length);
            tbTest* test = registeredTest(func);
            ASSERT_NE(nullptr, test);
            startTest(test);
            onlyValue<int>(msgLen, length);
            const unsigned seed = lxVector::m_seed;
            ASSERT_TRUE(prepareCombination(test));
            // Key, source and destination take the random bytes in this order.
            expectCreationOrder(seed, {&Key, &Src, &Dst});
            ASSERT_EQ(256, Key.m_len);
            const Bytes src = copyOf(Src.m_p8u, length);
            const Bytes stream = rc4Stream(copyOf(Key.m_p8u, 256), 2 * (size_t)length);
            for (int call = 0; call < 2; ++call) {
                EXPECT_EQ(0, test->m_funcCall());
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ(src[(size_t)i] ^ stream[(size_t)(call * length + i)], Dst.m_p8u[i]) << "call " << call;
            }
            EXPECT_EQ(src, copyOf(Src.m_p8u, length));
            flushAndExpectNoBlocks(test);
            EXPECT_EQ(nullptr, pARCF);
        }
    }
}

}  // namespace
