/*
 * Checks the table that turns status codes into messages, both through the lookup function and row
 * by row. The first test compares chosen codes, with and without a row, against their exact texts.
 * The second walks the raw table for its size, unique codes, order and end points, so a row added,
 * doubled or misplaced shows up there.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/status_texts.h"

namespace {

const char kUnknown[] = "qelStsUnknownStatusCodeErr: Unknown status code";

TEST(StatusTexts, Lookups)
{
    struct Case {
        int code;
        const char* text;
    };
    // The codes without a row include the ones next to an end: 53 follows the highest code, 52,
    // and -1017 comes just before the block that starts at -1016.
    const Case cases[] = {
        {0, "qelStsNoErr: No errors"},
        {-8, "qelStsNullPtrErr: Null pointer error"},
        {-2, "qelStsErr: Unknown/unspecified error, -2"},
        {36, "qelStsNotSupportedCpu: The CPU is not supported"},
        {37, "qelStsUnknownCacheSize: The CPU is supported, but the size of the cache is unknown"},
        {52, "qelStsAccurateModeNotSupported: Accurate mode is not supported"},
        {-9999, "qelStsCpuNotSupportedErr: The target CPU is not supported"},
        {-9700, "Error at loading of %s library"},  // the placeholder stays
        {-234, "qelStsIIRIIRLengthErr: Vector length for IIRIIR function is less than 3*(IIR order)"},
        // The library's own codes.
        {-1016, "qelStsQuadraticNonResidueErr: SQRT operation on quadratic non-residue value"},
        {-1013, "qelStsIncompleteContextErr: Crypto: set up of context is not complete"},
        {-1001, "qelStsBadModulusErr: Bad modulus caused a failure in module inversion"},
        {25, "qelStsInsufficientEntropy: Generation of the prime/key failed due to insufficient entropy "
             "in the random seed and stimulus bit string"},
        // Codes without a row.
        {6, kUnknown},
        {10, kUnknown},
        {-1, kUnknown},
        {53, kUnknown},
        {-1017, kUnknown},
        {-216, kUnknown},
    };
    for (const Case& k : cases)
        EXPECT_STREQ(qelGetStatusString(k.code), k.text) << k.code;
}

TEST(StatusTexts, TableShape)
{
    // 138 rows of the benchmark's own and the 17 codes of the library it lacked.
    ASSERT_EQ(qelMsgCount, 155);
    std::set<int> codes;
    for (int i = 0; i < qelMsgCount; i++) {
        // The second member of the insert result is false for a code already seen; a lookup by
        // code could not tell two such rows apart.
        EXPECT_TRUE(codes.insert(qelMsg[i].code).second) << qelMsg[i].code;
        ASSERT_NE(qelMsg[i].text, nullptr);
        // Rows that follow a code below -9000 are exempt from the order check, which covers the
        // group at the head of the table. After it the codes must rise strictly.
        if (i > 0 && qelMsg[i - 1].code >= -9000) {
            EXPECT_LT(qelMsg[i - 1].code, qelMsg[i].code);
        }
    }
    EXPECT_EQ(qelMsg[0].code, -9999);
    EXPECT_EQ(qelMsg[4].code, -9700);
    EXPECT_EQ(qelMsg[qelMsgCount - 1].code, 52);
    // The sixteen codes of this block must have a row without a gap.
    for (int c = -1016; c <= -1001; c++)
        EXPECT_STRNE(qelGetStatusString(c), kUnknown) << c;
}

}  // namespace
