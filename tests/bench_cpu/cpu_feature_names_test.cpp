/*
 * Checks the table that ties CPU feature names to mask bits, from both directions and as help
 * text. Comma-separated names are turned into one mask, masks are looked up to give a label or a
 * description, and the table's rows are compared with the bits the library defines.
 */
#include <gtest/gtest.h>

#include "foundation/cpu_feature_names.h"
#include "qelcp/core.h"

namespace {

TEST(CpuFeatureNames, ListsBecomeMasks)
{
    struct Case {
        const char* list;
        uint64_t mask;
    };
    // The masks of the listed names are OR-ed, and one name can set several bits: MOVBE stands for
    // 0x3F, and SSE41 adds bit 6 to make 0x7F.
    const Case cases[] = {
        {"SSE2,AES", 0x407},
        {"AVX2", 0x81DF},
        {"SSE, AVX", 0x3},  // the blank makes " AVX" unknown
        {"avx", 0},         // names are case-sensitive
        {"", 0},
        {",,SSSE3,", 0x1F},  // empty fields add nothing
        {"AVX512F,AVX512IFMA", 0x100100000ULL},
        {"MOVBE,SSE41", 0x7F},
        {"FAMILYB1,AVX_ENABLEDBYOS,AVX512_ENABLEDBYOS", 0x280000200ULL},
        {"q2", 0x1F},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tbCpuFeatures::cpuFeatures(k.list), k.mask) << '"' << k.list << '"';
}

TEST(CpuFeatureNames, EveryLibraryFeatureCanBeRequested)
{
    // Bits 0 to 33 of the library's mask, all but the unused bit 12.
    const uint64_t named = ((1ULL << 34) - 1) & ~0x1000ULL;
    uint64_t all = 0;
    for (int i = 0; i < cpuFeatureCount; i++)
        all |= cpuFeatureArray[i].mask;
    // Equality fails both for a library bit that no row names and for a row that sets a bit
    // outside the range.
    EXPECT_EQ(all, named);
    // The first 30 rows are the instruction sets, in their fixed order.
    EXPECT_STREQ(cpuFeatureArray[0].name, "MMX");
    EXPECT_STREQ(cpuFeatureArray[13].name, "AVX2");
    EXPECT_STREQ(cpuFeatureArray[29].name, "AVX512IFMA");
    EXPECT_EQ(cpuFeatureArray[30].mask, qelCPUID_FAMILYB1);
}

TEST(CpuFeatureNames, LookupsByMask)
{
    EXPECT_EQ(tbCpuFeatures::cpuLabel(0x3F), tbString("MOVBE"));
    EXPECT_EQ(tbCpuFeatures::cpuLabel(0x1F), tbString("SSSE3"));  // before the q2 row
    // Lookups need a row's exact mask; 0x6 matches none, though both its bits are in use.
    EXPECT_EQ(tbCpuFeatures::cpuLabel(0x6), tbString("Undefined"));
    EXPECT_EQ(tbCpuFeatures::cpuName(0x81DF), tbString("Varon(R) Advanced Vector Extensions 2 instruction set"));
    EXPECT_EQ(tbCpuFeatures::cpuName(0x6), tbString("Unknown processor"));
}

TEST(CpuFeatureNames, HelpText)
{
    const tbString help = tbCpuFeatures::optimizedList();
    EXPECT_EQ(help.substr(0, help.find("\n") + 1),
              tbString("MMX      : optimized for Varon(R) Architecture MMX technology supported\n"));
    // The leading newline pins the name to the start of a line. Short names are padded to nine
    // columns; longer ones push the colon to the right.
    EXPECT_TRUE(help.found("\nAVX512_4FMADDPS: optimized for Varon(R) Advanced Vector Extensions 512 DL "
                           "floating-point single precision\n"));
    EXPECT_TRUE(help.found("\nAVX512IFMA: optimized for "));
    EXPECT_TRUE(help.found("\nSSE2     : optimized for Varon(R) Streaming SIMD Extensions 2\n"));
    int lines = 0;
    for (int i = 0; i < help.length(); i++)
        lines += help[i] == '\n';
    EXPECT_EQ(lines, cpuFeatureCount);
}

}  // namespace
