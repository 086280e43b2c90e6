/*
 * Checks how tick samples become a clock rate, how the process priority is raised and put back,
 * and how processor counts, host name and system text are reported. The rate checks feed fixed
 * numbers to static functions. The priority and host checks compare with what the operating system
 * says, so their expected values depend on the user id and the machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "foundation/cpu_ticker.h"

namespace {

TEST(CpuTicker, MeasuredFrequencyRoundsToNominal)
{
    struct Case {
        int measured, nominal;
    };
    // The distance is taken relative to the measured rate and must be below 3 %: 61 is 1.6 % from
    // 60 and becomes 60, while 62 is 3.2 % away and stays.
    const Case cases[] = {
        {2394, 2400},  // 0.25 % away
        {3500, 3500},  // 3060 is 12.6 % away
        {1250, 1250},
        {2230, 2200},  // 2200 and 2260 tie; the earlier wins
        {61, 60},
        {58, 58},      // 2 / 58 is not below 3 %
        {62, 62},
        {3060, 3060},
        {0, 0},
        {50000, 50000},  // no entry is near; the table's first entry is not a fallback
    };
    for (const Case& k : cases)
        EXPECT_EQ(tbCpuTicker::nominalMHz(k.measured), k.nominal) << k.measured;
}

TEST(CpuTicker, SamplesBecomeMHz)
{
    // The two samples are averaged and cut down, not rounded, to whole megahertz, which is why
    // 2393.999872 below gives 2393.
    EXPECT_EQ(tbCpuTicker::measuredMHz(2400000000LL, 2400000000LL), 2400);
    EXPECT_EQ(tbCpuTicker::measuredMHz(2300000000LL, 2500000000LL), 2400);
    // The samples are summed in single precision: 2394000000 becomes 2393999872.
    EXPECT_EQ(tbCpuTicker::measuredMHz(2394000000LL, 2394000000LL), 2393);
    EXPECT_EQ(tbCpuTicker::measuredMHz(0, 0), 0);
    EXPECT_EQ(tbCpuTicker::getClockFactor(), 1);
}

TEST(CpuTicker, PriorityIsRestored)
{
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    tbSetPriority(0);
    tbResetPriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);

    tbSetPriority(3);
    if (getuid() == 0)
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 10);
    else
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    tbResetPriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);

    if (getuid() == 0) {
        tbSetPriority(2);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
        tbResetPriority();
    }
    // 19 is the highest nice value on Linux, so from there before + 1 could not be set.
    if (getuid() == 0 && before < 19) {
        setpriority(PRIO_PROCESS, 0, before + 1);
        tbResetPriority();  // nothing saved any more: no change
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before + 1);
        setpriority(PRIO_PROCESS, 0, before);
    }
}

TEST(CpuTicker, ProcessorsHostAndSystem)
{
    EXPECT_EQ(tbProcessorCount(-1), 1);
    EXPECT_EQ(tbProcessorCount(0), 1);
    EXPECT_EQ(tbProcessorCount(1), 1);
    EXPECT_EQ(tbProcessorCount(8), 8);
    EXPECT_GE(tbGetNumOfProcessors(), 1);

    struct utsname u;
    memset(&u, 0, sizeof u);
    strcpy(u.sysname, "Linux");
    strcpy(u.release, "3.10.0");
    strcpy(u.machine, "i686");
    EXPECT_STREQ(tbOS(u).text(), "Linux (3.10.0, i686)");

    // The zero fill and the size less one keep the name terminated even if gethostname cuts it
    // short.
    char name[1024] = {0};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_STREQ(tbHost().name(), name);
    EXPECT_NE(std::strchr(tbOS().text(), '('), nullptr);
}

}  // namespace
