// The parameter templates with the 32-bit enumerations of the library and the curve
// benchmarks: they only store, copy, compare and name such values.
#include <gtest/gtest.h>

#include "foundation/tb_default.h"
#include "foundation/tb_enumiterator.h"
#include "foundation/tb_iterator.h"
#include "helpers.h"

namespace {

// The values are large and have a gap, so they serve only as keys and not as positions in a list.
enum CurveStandIn { CURVE_P256 = 0x10008, CURVE_P384 = 0x10009, CURVE_SM2 = 0x1000B };
enum PrimeStandIn { PRIME_A, PRIME_B, PRIME_C };
enum MethodStandIn { METHOD_BINARY = 0 };

static_assert(sizeof(CurveStandIn) == 4, "32-bit enumeration");

}  // namespace

// Explicit instantiation compiles every member for these types, including those the test never
// calls.
template class tbDefault_NSC<CurveStandIn>;
template class tbIterator_NSC<CurveStandIn>;
template class tbEnumIterator_NCS<CurveStandIn>;
template class tbMapIterator<CurveStandIn>;
template class tbMapIterator<PrimeStandIn>;
template class tbMapIterator<MethodStandIn>;
template class tbEnumIterator<int>;
template class tbIterator<unsigned int>;
template class tbDefault_NSC<bool>;

TEST(EnumParameters, NamedEnumerationValues)
{
    tbMapIterator<CurveStandIn> curve;
    curve.init("ECCType");
    curve[CURVE_P256] = "ECCP256r1";
    curve[CURVE_P384] = "ECCP384r1";
    curve[CURVE_SM2] = "SM2";
    curve.add(CURVE_P256);
    curve.add(CURVE_P384);
    EXPECT_STREQ(curve.description().c_str(), "ECCType = ECCP256r1; ECCP384r1");
    // Replaces the added values. Names match by their beginning and without regard to case, so
    // "sm" finds SM2, which has a name but was never added, and "eccp3" finds ECCP384r1. The order
    // is that of the text.
    curve.translate("sm; eccp3");
    ASSERT_TRUE(curve.firstValue());
    EXPECT_EQ(curve.value(), CURVE_SM2);
    ASSERT_TRUE(curve.nextValue());
    EXPECT_EQ(curve.value(), CURVE_P384);
    EXPECT_FALSE(curve.nextValue());
    // Past the end the value is zero, which is none of the enumerators.
    EXPECT_EQ(curve.value(), CurveStandIn());

    tbDefault_NSC<MethodStandIn> method(METHOD_BINARY, "method", "");
    EXPECT_EQ(method.value(), METHOD_BINARY);
    // Resetting makes the single value available for another pass.
    method.reset();
    EXPECT_TRUE(method.firstValue());
}
