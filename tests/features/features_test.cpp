#include <gtest/gtest.h>
#include <omp.h>
#include "fake_cpuid.h"
#include "frame/features.h"
#include "qelcp.h"

namespace {
/* What the library holds before any call, read before main. */
const QelCpuFeatureMask g_enabledAtLoad = qelcpGetEnabledCpuFeatures();
const int32_t g_levelAtLoad = qelcpJumpIndexForMergedLibs.load();

constexpr uint32_t bit(int n) { return 1u << n; }
constexpr uint32_t kLeaf1EdxBase = bit(23) | bit(25) | bit(26); /* MMX SSE SSE2 */

/* A processor with SSSE3 and no XSAVE. */
FakeCpu core2()
{
    FakeCpu c;
    c.leaves[{0, 0}] = {0xA, 0, 0, 0};
    c.leaves[{0x80000000u, 0}] = {0x80000008u, 0, 0, 0};
    c.leaves[{1, 0}] = {0x6FB, 0, bit(0) | bit(9) | bit(13), kLeaf1EdxBase};
    c.leaves[{0x80000001u, 0}] = {0, 0, bit(0), 0};
    return c;
}

/* A processor with AVX-512 that the OS fully enables. */
FakeCpu avx512()
{
    FakeCpu c;
    c.leaves[{0, 0}] = {0x16, 0, 0, 0};
    c.leaves[{0x80000000u, 0}] = {0x80000008u, 0, 0, 0};
    c.leaves[{1, 0}] = {0x50654, 0,
                        bit(0) | bit(1) | bit(9) | bit(12) | bit(19) | bit(20) | bit(22) | bit(25) | bit(27) |
                            bit(28) | bit(29) | bit(30),
                        kLeaf1EdxBase};
    c.leaves[{7, 0}] = {0,
                        bit(3) | bit(5) | bit(8) | bit(14) | bit(16) | bit(17) | bit(18) | bit(19) | bit(28) |
                            bit(30) | bit(31),
                        0, 0};
    c.leaves[{0x80000001u, 0}] = {0, 0, bit(8), 0};
    c.xcr0 = 0xE7;
    return c;
}

constexpr QelCpuFeatureMask kCore2 = qelCPUID_MMX | qelCPUID_SSE | qelCPUID_SSE2 | qelCPUID_SSE3 | qelCPUID_SSSE3;
constexpr QelCpuFeatureMask kAvx512 =
    kCore2 | qelCPUID_MOVBE | qelCPUID_SSE41 | qelCPUID_SSE42 | qelCPUID_AVX | qelAVX_ENABLEDBYOS | qelCPUID_AES |
    qelCPUID_CLMUL | qelCPUID_RDRAND | qelCPUID_F16C | qelCPUID_AVX2 | qelCPUID_ADCOX | qelCPUID_RDSEED |
    qelCPUID_PREFETCHW | qelCPUID_AVX512F | qelCPUID_AVX512CD | qelCPUID_AVX512BW | qelCPUID_AVX512DQ |
    qelCPUID_AVX512VL | qelCPUID_MPX | qelAVX512_ENABLEDBYOS;

QelCpuFeatureMask detect(const FakeCpu& cpu)
{
    useFakeCpu(cpu);
    qelcpSetCpuFeatures(qelCPUID_NODETECT); /* forget what was detected */
    QelCpuFeatureMask m = 0;
    EXPECT_EQ(qelcpGetCpuFeatures(&m), qelStsNoErr);
    return m;
}
}  // namespace

TEST(Features, NothingIsDetectedAtLoad)
{
    EXPECT_EQ(g_enabledAtLoad, 0u);
    EXPECT_EQ(g_levelAtLoad, -1);
}

TEST(Features, DetectionOfRecordedProcessors)
{
    EXPECT_EQ(detect(core2()), kCore2);
    EXPECT_EQ(fakeXgetbvCalls(), 0) << "no OSXSAVE, so no XGETBV";
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), kCore2) << "first detection enables what it found";

    EXPECT_EQ(detect(avx512()), kAvx512);
    EXPECT_GT(fakeXgetbvCalls(), 0);

    /* Detected once: later queries do not execute CPUID. */
    int calls = fakeCpuidCalls();
    QelCpuFeatureMask m = 0;
    qelcpGetCpuFeatures(&m);
    EXPECT_EQ(m, kAvx512);
    EXPECT_EQ(fakeCpuidCalls(), calls);
    EXPECT_EQ(qelcpGetCpuFeatures(nullptr), qelStsNullPtrErr);
}

TEST(Features, DetectionEdgeCases)
{
    /* OSXSAVE off: AVX is reported, its OS bits are not, and XGETBV never runs. */
    FakeCpu noOs = avx512();
    noOs.leaves[{1, 0}][2] &= ~bit(27);
    QelCpuFeatureMask m = detect(noOs);
    EXPECT_EQ(fakeXgetbvCalls(), 0);
    EXPECT_EQ(m & (qelAVX_ENABLEDBYOS | qelAVX512_ENABLEDBYOS), 0u);
    EXPECT_TRUE(m & qelCPUID_AVX);

    /* The OS saves AVX but not the AVX-512 state. */
    FakeCpu avxOnly = avx512();
    avxOnly.xcr0 = 0x7;
    m = detect(avxOnly);
    EXPECT_TRUE(m & qelAVX_ENABLEDBYOS);
    EXPECT_FALSE(m & qelAVX512_ENABLEDBYOS);

    /* Highest basic leaf below 7: leaf 7 is not read even if it would answer. */
    FakeCpu noLeaf7 = avx512();
    noLeaf7.leaves[{0, 0}][0] = 6;
    m = detect(noLeaf7);
    const QelCpuFeatureMask leaf7Bits = 0x3ULL << 32 | 0x7FFB8000ULL; /* bits 15-17, 19-30, 32, 33 */
    EXPECT_EQ(m & leaf7Bits, 0u);
    EXPECT_EQ(m, kAvx512 & ~(leaf7Bits | qelCPUID_ADCOX | qelCPUID_RDSEED));

    /* Highest extended leaf below 0x80000001: no PREFETCHW. */
    FakeCpu noExt = avx512();
    noExt.leaves[{0x80000000u, 0}][0] = 0x80000000u;
    EXPECT_FALSE(detect(noExt) & qelCPUID_PREFETCHW);

    /* Family 0xB, model 1. */
    FakeCpu b1 = core2();
    b1.leaves[{1, 0}][0] = 0xB13;
    EXPECT_EQ(detect(b1), kCore2 | qelCPUID_FAMILYB1);

    /* AVX2 needs leaf-1 FMA and leaf-7 BMI1, AVX2, BMI2 together. */
    FakeCpu noFma = avx512();
    noFma.leaves[{1, 0}][2] &= ~bit(12);
    EXPECT_FALSE(detect(noFma) & qelCPUID_AVX2);
}

/* Each OS-state test reads leaf 1 itself and executes XGETBV only when its leaf-1 bits are set
 * (the fake processor fails the test on an XGETBV without OSXSAVE). */
TEST(Features, OsStateTests)
{
    const struct {
        uint32_t ecx;
        uint64_t xcr0;
        int avx, avx512;     /* answers */
        int avxXgetbv;       /* XGETBV executed by cp_is_avx_extension */
    } cases[] = {
        {0, 0xE7, 0, 0, 0},                 /* no OSXSAVE */
        {bit(28), 0xE7, 0, 0, 0},           /* AVX without OSXSAVE */
        {bit(27), 0xE7, 0, 1, 0},           /* OSXSAVE without AVX: only the AVX-512 test reads XCR0 */
        {bit(27) | bit(28), 0xE7, 1, 1, 1},
        {bit(27) | bit(28), 0x07, 1, 0, 1}, /* no AVX-512 state */
        {bit(27) | bit(28), 0xE3, 0, 1, 1}, /* XCR0 without the AVX state (bit 2) */
        {bit(27) | bit(28), 0x65, 0, 0, 1}, /* only some of XCR0 bits 1, 2 and 5 to 7 */
    };
    for (const auto& c : cases) {
        FakeCpu cpu;
        cpu.leaves[{1, 0}] = {0, 0, c.ecx, 0};
        cpu.xcr0 = c.xcr0;
        useFakeCpu(cpu);
        EXPECT_EQ(cp_is_avx_extension(), c.avx) << std::hex << c.ecx << " " << c.xcr0;
        EXPECT_EQ(fakeCpuidCalls(), 1);
        EXPECT_EQ(fakeXgetbvCalls(), c.avxXgetbv);
        useFakeCpu(cpu);
        EXPECT_EQ(cp_is_avx512_extension(), c.avx512) << std::hex << c.ecx << " " << c.xcr0;
        EXPECT_EQ(fakeCpuidCalls(), 1);
        EXPECT_EQ(fakeXgetbvCalls(), (c.ecx & bit(27)) ? 1 : 0);
    }
}

TEST(Features, LevelsAndStatusOfRequests)
{
    useFakeCpu(core2());
    struct Case {
        QelCpuFeatureMask request;
        QelStatusCode status;
        int level;
    } cases[] = {
        {0x1F, qelStsNoErr, 1},
        {qelCPUID_SSSE3, qelStsFeaturesCombination, 1},
        {qelCPUID_MMX, qelStsNotSupportedCpu, 0},
        {0, qelStsNotSupportedCpu, 0},
        {0x1DF, qelStsNoErr, 2},                /* AVX without its OS bit falls to SSE4.2 */
        {0x15F, qelStsNoErr, 1},                /* ... or to SSE4.1 */
        {0x35F, qelStsFeaturesCombination, 3},  /* with it, AVX wants SSE4.2 */
        {0x3DF, qelStsNoErr, 3},
        {0x40, qelStsFeaturesCombination, 1},
        {0x60, qelStsFeaturesCombination, 1},   /* MOVBE beside SSE4.1 changes nothing */
        {0x3F, qelStsNoErr, 1},                 /* MOVBE without SSE4.1 */
        {0x3, qelStsNoErr, 0},
        {0x7, qelStsNoErr, 0},
        {0xF, qelStsNoErr, 0},
        {0x81DF | qelAVX_ENABLEDBYOS, qelStsNoErr, 4},
        {0x73081DF | qelAVX512_ENABLEDBYOS, qelStsNoErr, 4},
        {0x7300000 | qelAVX512_ENABLEDBYOS, qelStsFeaturesCombination, 4},
        {0xF081DF | qelAVX512_ENABLEDBYOS, qelStsNoErr, 4},
    };
    for (const Case& c : cases) {
        useFakeCpu(core2());
        EXPECT_EQ(qelcpSetCpuFeatures(qelCPUID_NODETECT | c.request), c.status) << std::hex << c.request;
        EXPECT_EQ(qelcpJumpIndexForMergedLibs.load(), c.level) << std::hex << c.request;
        EXPECT_EQ(qelcpGetEnabledCpuFeatures(), c.request) << std::hex << c.request;
        if (c.request) {
            EXPECT_EQ(fakeCpuidCalls(), 0) << "a request with NODETECT executes no CPUID";
            QelCpuFeatureMask m = 0;
            qelcpGetCpuFeatures(&m);
            EXPECT_EQ(m, c.request);
            EXPECT_EQ(cpGetFeature(c.request), 1);
            /* all 64 bits are tested: bit 32 is in no request */
            EXPECT_EQ(cpGetFeature(c.request | qelCPUID_AVX512IFMA), 0);
        }
    }
}

TEST(Features, RequestWithoutNodetectUsesTheDetectedOsBits)
{
    /* The processor lacks the OS bits: the request's own bit 9 decides nothing. */
    FakeCpu noOs = avx512();
    noOs.leaves[{1, 0}][2] &= ~bit(27);
    useFakeCpu(noOs);
    EXPECT_EQ(qelcpSetCpuFeatures(0x3DF), qelStsNoErr);
    EXPECT_EQ(qelcpJumpIndexForMergedLibs.load(), 2);
    EXPECT_GT(fakeCpuidCalls(), 0);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), 0x3DFu);
    /* AVX is not taken, so SSE4.1 without SSE4.2 is a consistent request */
    EXPECT_EQ(qelcpSetCpuFeatures(0x35F), qelStsNoErr);

    /* Zero detects first, then leaves nothing enabled. */
    useFakeCpu(core2());
    EXPECT_EQ(qelcpSetCpuFeatures(0), qelStsNotSupportedCpu);
    EXPECT_GT(fakeCpuidCalls(), 0);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), 0u);
    QelCpuFeatureMask m = 0;
    qelcpGetCpuFeatures(&m);
    EXPECT_EQ(m, kCore2);
}

TEST(Features, NodetectAloneForgetsTheProcessor)
{
    useFakeCpu(core2());
    EXPECT_EQ(qelcpSetCpuFeatures(qelCPUID_NODETECT), qelStsNotSupportedCpu);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), 0u);
    EXPECT_EQ(fakeCpuidCalls(), 0);
    QelCpuFeatureMask m = 0;
    qelcpGetCpuFeatures(&m);
    EXPECT_GT(fakeCpuidCalls(), 0);
    EXPECT_EQ(m, kCore2);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), kCore2);
}

TEST(Features, InitAfterStatedFeatures)
{
    useFakeCpu(avx512());
    qelcpSetCpuFeatures(qelCPUID_NODETECT | 0x1F);
    /* The first Init takes the stated mask as the processor's and enables it ... */
    EXPECT_EQ(qelcpInit(), qelStsNoErr);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), 0x1Fu);
    QelCpuFeatureMask m = 0;
    qelcpGetCpuFeatures(&m);
    EXPECT_EQ(m, kAvx512) << "... while detection ran again underneath";
    /* ... the second enables what was detected. */
    EXPECT_EQ(qelcpInit(), qelStsNoErr);
    EXPECT_EQ(qelcpGetEnabledCpuFeatures(), kAvx512);
    EXPECT_EQ(qelcpJumpIndexForMergedLibs.load(), 4);
}

TEST(Features, StartUpSetsTheThreadCount)
{
    useFakeCpu(core2());
    const int expected = std::min(omp_get_num_procs(), omp_get_max_threads());
    int n = 0;
    for (auto start : {+[] { return qelcpInit(); }, +[] { return qelcpSetCpuFeatures(qelCPUID_NODETECT | 0x1F); }}) {
        qelcpSetNumThreads(expected + 3);
        start();
        qelcpGetNumThreads(&n);
        EXPECT_EQ(n, expected);
    }
}
