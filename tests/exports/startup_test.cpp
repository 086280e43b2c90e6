/* Start-up on the processor the test runs on (under qemu-i386 also a model without XSAVE). */
#include <gtest/gtest.h>
#include "qelcp.h"
#include "support/build.h"

TEST(Startup, InitOnThisProcessor)
{
    QelStatusCode st = qelcpInit();
    EXPECT_TRUE(st == qelStsNoErr || st == qelStsFeaturesCombination) << st;
    QelCpuFeatureMask m = 0;
    ASSERT_EQ(qelcpGetCpuFeatures(&m), qelStsNoErr);
    EXPECT_TRUE(m & qelCPUID_SSE2);
    if (qeltest::kBuildNeedsSsse3) {
        EXPECT_TRUE(m & qelCPUID_SSSE3) << "the library is built for SSSE3";
    }
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), m);
    int n = 0;
    qelcpGetNumThreads(&n);
    EXPECT_GE(n, 1);
    /* Start-up does not change where an export leads. */
    EXPECT_STREQ(qelcpGetLibVersion()->nameText, qeltest::kBuildName);
}
