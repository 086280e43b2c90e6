/*
 * Pins the texts behind status codes: a few word for word, a longer table by how each text begins,
 * and the fallback by its address. The table walk requires each listed code's text to open with
 * the spelling of its constant. The last test feeds values that have no text of their own and
 * expects the very pointer returned for qelStsUnknownStatusCodeErr. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include "qelcp.h"

TEST(StatusString, KnownCodes)
{
    EXPECT_STREQ(qelcpGetStatusString(qelStsNoErr), "qelStsNoErr: No errors");
    EXPECT_STREQ(qelcpGetStatusString(qelStsNullPtrErr), "qelStsNullPtrErr: Null pointer error");
    // This text lacks the constant's name and comes back with %s unfilled, so the code is left out
    // of the table below.
    EXPECT_STREQ(qelcpGetStatusString(qelStsLibLoadingErr), "Error at loading of %s library");
    EXPECT_STREQ(qelcpGetStatusString(qelStsIvalidPrivateKey), "qelStsIvalidPrivateKey ECC: Invalid private key");
    EXPECT_STREQ(qelcpGetStatusString(qelStsInsufficientEntropy),
                 "qelStsInsufficientEntropy: Generation of the prime/key failed due to insufficient "
                 "entropy in the random seed and stimulus bit string");
    EXPECT_STRNE(qelcpGetStatusString(qelStsUnknownStatusCodeErr), qelcpGetStatusString(qelStsLoadDynErr));
    // EXPECT_EQ on two char pointers compares addresses: repeated calls must return the same
    // string, not an equal copy.
    EXPECT_EQ(qelcpGetStatusString(qelStsSizeErr), qelcpGetStatusString(qelStsSizeErr));
}

TEST(StatusString, EveryNamedCodeStartsWithItsName)
{
    struct { QelStatusCode code; const char* name; } named[] = {
#define N(x) { x, #x }
        N(qelStsCpuNotSupportedErr), N(qelStsInplaceModeNotSupportedErr), N(qelStsQuadraticNonResidueErr),
        N(qelStsPointAtInfinity), N(qelStsOFBSizeErr), N(qelStsIncompleteContextErr), N(qelStsCTRSizeErr),
        N(qelStsEphemeralKeyErr), N(qelStsMessageErr), N(qelStsShareKeyErr), N(qelStsIvalidPrivateKey),
        N(qelStsOutOfECErr), N(qelStsECCInvalidFlagErr), N(qelStsUnderRunErr), N(qelStsPaddingErr),
        N(qelStsCFBSizeErr), N(qelStsPaddingSchemeErr), N(qelStsBadModulusErr), N(qelStsUnknownStatusCodeErr),
        N(qelStsLoadDynErr), N(qelStsLengthErr), N(qelStsNotSupportedModeErr), N(qelStsContextMatchErr),
        N(qelStsScaleRangeErr), N(qelStsOutOfRangeErr), N(qelStsDivByZeroErr), N(qelStsMemAllocErr),
        N(qelStsNullPtrErr), N(qelStsRangeErr), N(qelStsSizeErr), N(qelStsBadArgErr), N(qelStsNoMemErr),
        N(qelStsErr), N(qelStsNoErr), N(qelStsNoOperation), N(qelStsDivByZero), N(qelStsInsufficientEntropy),
#undef N
    };
    for (auto& n : named) {
        const char* text = qelcpGetStatusString(n.code);
        EXPECT_EQ(0, strncmp(text, n.name, strlen(n.name))) << n.code << ": " << text;
        // The prefix alone is too weak: the text of qelStsDivByZeroErr also begins with
        // qelStsDivByZero, but the next character would be 'E'. The blank is allowed for texts
        // such as "qelStsIvalidPrivateKey ECC: ...".
        EXPECT_TRUE(text[strlen(n.name)] == ':' || text[strlen(n.name)] == ' ') << text;
    }
}

TEST(StatusString, UnknownCodesShareOneText)
{
    const char* unknown = qelcpGetStatusString(qelStsUnknownStatusCodeErr);
    EXPECT_STREQ(unknown, "qelStsUnknownStatusCodeErr: Unknown status code");
    // Two named codes stand among the plain integers, because having a constant does not imply
    // having a text.
    for (QelStatusCode c : std::initializer_list<QelStatusCode>{qelStsNotSupportedCpu, qelStsFeaturesCombination, -1, -3, 3, INT_MIN, INT_MAX})
        EXPECT_EQ(qelcpGetStatusString(c), unknown) << c;
}
