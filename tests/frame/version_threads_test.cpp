/*
 * Checks the library's version record against the build constants and against itself, and the
 * thread count through its setter and getter. The version text is rebuilt from the numeric fields,
 * so the two cannot drift apart. The thread test depends on call order: it expects the initial
 * count first and restores it last.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "qelcp.h"
#include "support/build.h"

TEST(Version, RecordIsConstantAndConsistent)
{
    const QelLibraryVersion* v = qelcpGetLibVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, qelcpGetLibVersion());
    EXPECT_EQ(0, memcmp(v->cpuCode, qeltest::kBuildCode, 3));
    EXPECT_EQ(0, v->cpuCode[3]);
    EXPECT_STREQ(v->nameText, qeltest::kBuildName);
    std::string expect = std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                         std::to_string(v->update) + " (r" + std::to_string(v->revision) + ")";
    EXPECT_EQ(expect, v->versionText);
    /* "Mmm d yyyy": month, blank, day without padding, blank, year */
    std::string date = v->buildDateText;
    // The shortest form, "Mmm d yyyy", has 10 characters; the fatal check keeps the indexing below
    // in range.
    ASSERT_GE(date.size(), 10u);
    EXPECT_EQ(date[3], ' ');
    EXPECT_NE(date[4], ' ');
    EXPECT_EQ(date.find("  "), std::string::npos);
    // Five characters from the last blank to the end: the blank and a four-digit year.
    EXPECT_EQ(date.size() - date.rfind(' '), 5u);
}

TEST(Threads, SetAndGet)
{
    int n = 0;
    EXPECT_EQ(qelcpGetNumThreads(nullptr), qelStsNullPtrErr);
    ASSERT_EQ(qelcpGetNumThreads(&n), qelStsNoErr);
    EXPECT_EQ(n, 1) << "the count is 1 until something sets it";

    EXPECT_EQ(qelcpSetNumThreads(0), qelStsSizeErr);
    EXPECT_EQ(qelcpSetNumThreads(-1), qelStsSizeErr);
    qelcpGetNumThreads(&n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(qelcpSetNumThreads(1000), qelStsNoErr);
    qelcpGetNumThreads(&n);
    EXPECT_EQ(n, 1000);
    // Puts the count back to 1, as the setting outlives this test and a repeated run expects 1 at
    // the start.
    EXPECT_EQ(qelcpSetNumThreads(1), qelStsNoErr);
}
