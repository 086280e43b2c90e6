// The triple-DES benchmark hands the library the data it prepared: one measured call gives
// OpenSSL's DES-EDE3 output for the test's three keys, IV and counter; ECB, CBC and CFB
// decryption read the destination buffer and write the source one.
#include "suites/p_cpmsg_tdes_zu.cpp"

#include "wiring.h"

namespace {

const ModeCase tdesCases[] = {
    {"qelsTDESEncryptECB", REF_ECB, true, 0, 0},  {"qelsTDESDecryptECB", REF_ECB, false, 0, 0},
    {"qelsTDESEncryptCBC", REF_CBC, true, 0, 0},  {"qelsTDESDecryptCBC", REF_CBC, false, 0, 0},
    {"qelsTDESEncryptCFB", REF_CFB, true, 4, 0},  {"qelsTDESEncryptCFB", REF_CFB, true, 1, 0},
    {"qelsTDESDecryptCFB", REF_CFB, false, 4, 0}, {"qelsTDESDecryptCFB", REF_CFB, false, 8, 0},
    {"qelsTDESEncryptOFB", REF_OFB, true, 4, 0},  {"qelsTDESDecryptOFB", REF_OFB, false, 8, 0},
    {"qelsTDESEncryptCTR", REF_CTR, true, 0, 64}, {"qelsTDESDecryptCTR", REF_CTR, false, 0, 20},
};

// The built-in values, with one length and one "in-place" value.
void setValues(bool inPlace, int length)
{
    onlyValue<bool>(inplace, inPlace);
    onlyValue<int>(msgLen, length);
}

TEST(TdesBenchWiring, OutputMatchesReference)
{
    const ModeData data = {&Src, &Dst, &pIV, &pCtrValue, {&pKey, &pKey2, &pKey3}, &pSrc, &pDst, true};
    for (const ModeCase& c : tdesCases) {
        for (bool inPlace : {false, true}) {
            tbTest* test = registeredTest(c.func);
            ASSERT_NE(nullptr, test);
            startTest(test);
            setValues(inPlace, 40);
            if (c.mode == REF_CFB)
                cfbBlkSize.init(c.segment, "cfbBlkSize", "");
            if (c.mode == REF_OFB)
                ofbBlkSize.init(c.segment, "ofbBlkSize", "");
            if (c.mode == REF_CTR)
                ctrNumBitSize.init(c.ctrBits, "ctrNumBitSize", "");
            checkModeCalls(test, "DES-EDE3-ECB", c, data, inPlace);
        }
    }
}

TEST(TdesBenchWiring, RandomBytesFollowTheCreationOrder)
{
    tbTest* test = registeredTest("qelsTDESEncryptCBC");
    ASSERT_NE(nullptr, test);
    startTest(test);
    setValues(false, 24);
    const unsigned seed = lxVector::m_seed;
    ASSERT_TRUE(prepareCombination(test));
    expectCreationOrder(seed, {&pIV, &pKey, &pKey2, &pKey3, &pCtrValue, &Src, &Dst});
    flushAndExpectNoBlocks(test);
}

// A length of 0 fails after the contexts are built: flushData frees them once and clears the
// pointers (a second free would trip the sanitizer), and frees nothing on the next flush.
TEST(TdesBenchWiring, FailedCombinationReleasesItsContextsOnce)
{
    tbTest* test = registeredTest("qelsTDESEncryptECB");
    ASSERT_NE(nullptr, test);
    startTest(test);
    setValues(false, 0);
    EXPECT_FALSE(prepareCombination(test));
    EXPECT_NE(nullptr, pCtx3);
    flushAndExpectNoBlocks(test);
    EXPECT_EQ(nullptr, pCtx);
    EXPECT_EQ(nullptr, pCtx2);
    EXPECT_EQ(nullptr, pCtx3);
    flushAndExpectNoBlocks(test);
}

}  // namespace
