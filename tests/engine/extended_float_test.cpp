// The software extended arithmetic on cases worked out by hand: ties to even at every step, the
// sticky bit of a far smaller addend, carries out of the significand, and gradual underflow in
// the rounding to double. These run on every processor, x87 or not.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/extended_float.h"

namespace tw3 {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 63;  // the significand of every power of two

// significand * 2^exponent with a normalised significand.
constexpr Extended ext(uint64_t significand, int exponent, bool negative = false) {
    return {negative, exponent, significand};
}
// 1 + k * 2^-63, the extended numbers just above 1.
constexpr Extended oneplus(uint64_t k) { return ext(kOne + k, -63); }
// 2^p.
constexpr Extended power(int p) { return ext(kOne, p - 63); }

struct ArithmeticCase {
    std::string name;
    Extended result, expected;
};

void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.name; }

class ExtendedArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(ExtendedArithmetic, RoundsOnceToNearestEven) {
    const ArithmeticCase& c = GetParam();
    EXPECT_EQ(c.result.negative, c.expected.negative);
    EXPECT_EQ(c.result.exponent, c.expected.exponent);
    EXPECT_EQ(c.result.significand, c.expected.significand);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedArithmetic,
    testing::Values(
        // 1 + 2^-64 lies halfway between 1 and 1 + 2^-63: to the even one, 1.
        ArithmeticCase{"SumTieToEvenDown", add(power(0), power(-64)), power(0)},
        // (1 + 2^-63) + 2^-64: halfway again, now the even neighbour is 1 + 2^-62.
        ArithmeticCase{"SumTieToEvenUp", add(oneplus(1), power(-64)), oneplus(2)},
        // 1 + (2^-64 + 2^-127): a bit far below the tie makes it no tie, so up.
        ArithmeticCase{"SumStickyAboveTie", add(power(0), ext(kOne | 1u, -64 - 63)), oneplus(1)},
        // 1 - 2^-65 is halfway between 1 - 2^-64 (odd) and 1: to 1.
        ArithmeticCase{"DifferenceTieToEven", add(power(0), ext(kOne, -65 - 63, true)), power(0)},
        // 1 - (2^-65 + 2^-128): just past the tie, so down to 1 - 2^-64.
        ArithmeticCase{"DifferenceStickyBelowTie", add(power(0), ext(kOne | 1u, -65 - 63, true)),
                       ext(~uint64_t{0}, -64)},
        // Far smaller addends leave the larger one alone, on either side.
        ArithmeticCase{"SumFarBelow", add(power(0), power(-1000)), power(0)},
        ArithmeticCase{"DifferenceFarBelow", add(power(0), ext(kOne, -1063, true)), power(0)},
        // Cancellation is exact and gives +0; zeros keep the other operand.
        ArithmeticCase{"ExactCancellation", add(oneplus(5), ext(kOne + 5, -63, true)), Extended{}},
        ArithmeticCase{"NegativeZeros", add(Extended{true}, Extended{true}), Extended{true}},
        ArithmeticCase{"MixedZeros", add(Extended{true}, Extended{}), Extended{}},
        ArithmeticCase{"PlusZero", add(oneplus(3), Extended{true}), oneplus(3)},
        // (2^64 - 1) * 2^-64 + 2^-65 carries out of the significand: 1.
        ArithmeticCase{"SumCarriesOut", add(ext(~uint64_t{0}, -64), power(-65)), power(0)},
        // 1.5 * (1 + 2^-63) = 1.5 + 1.5 * 2^-63: the last half unit ties to even, 1.5 + 2^-62.
        ArithmeticCase{"ProductTieToEven", multiply(ext(0xC000000000000000u, -63), oneplus(1)),
                       ext(0xC000000000000002u, -63)},
        // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: the tie goes to the even 1 + 2^-31.
        ArithmeticCase{"SquareTieToEven",
                       multiply(oneplus(uint64_t{1} << 31), oneplus(uint64_t{1} << 31)),
                       oneplus(uint64_t{1} << 32)},
        // (2^64 - 1)^2 * 2^-128 = 1 - 2^-63 + 2^-128: the last term is far below half a unit, so
        // 1 - 2^-63, significand 2^64 - 2.
        ArithmeticCase{"ProductOfLargestSignificands",
                       multiply(ext(~uint64_t{0}, -64), ext(~uint64_t{0}, -64)),
                       ext(~uint64_t{0} - 1, -64)},
        ArithmeticCase{"ProductSign", multiply(power(3), ext(kOne, -63, true)),
                       ext(kOne, 3 - 63, true)},
        ArithmeticCase{"ProductWithZero", multiply(Extended{}, ext(kOne, 0, true)), Extended{true}},
        // Every double is exact in the format, subnormals included.
        ArithmeticCase{"SmallestSubnormalDouble", extendedFromDouble(0x1p-1074), power(-1074)},
        ArithmeticCase{"NegativeDouble", extendedFromDouble(-0.75),
                       ext(0xC000000000000000u, -64, true)},
        ArithmeticCase{"NegativeZeroDouble", extendedFromDouble(-0.0), Extended{true}}),
    [](const testing::TestParamInfo<ArithmeticCase>& param) { return param.param.name; });

struct RoundingCase {
    std::string name;
    Extended value;
    double expected;
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }

class ExtendedToDouble : public testing::TestWithParam<RoundingCase> {};

TEST_P(ExtendedToDouble, RoundsToNearestEvenWithGradualUnderflow) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(std::bit_cast<uint64_t>(toDouble(c.value)), std::bit_cast<uint64_t>(c.expected))
        << toDouble(c.value) << " expected " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedToDouble,
    testing::Values(
        RoundingCase{"TieToEvenDown", oneplus(uint64_t{1} << 10), 1.0},          // 1 + 2^-53
        RoundingCase{"TieToEvenUp", oneplus(uint64_t{3} << 10), 1.0 + 0x1p-51},  // 1 + 3 * 2^-53
        RoundingCase{"AboveTie", oneplus((uint64_t{1} << 10) + 1), 1.0 + 0x1p-52},
        RoundingCase{"CarryIntoExponent", ext(~uint64_t{0}, -64), 1.0},
        RoundingCase{"SmallestNormal", power(-1022), 0x1p-1022},
        // Just below the smallest normal, on the subnormal grid of 2^-1074.
        RoundingCase{"RoundsUpToSmallestNormal", ext(~uint64_t{0}, -1022 - 64), 0x1p-1022},
        RoundingCase{"SubnormalTieToEven", ext(0xC000000000000000u, -1074 - 63),
                     0x1p-1073},  // 1.5 * 2^-1074
        RoundingCase{"HalfOfSmallestSubnormalTiesToZero", power(-1075), 0.0},
        RoundingCase{"AboveHalfOfSmallestSubnormal", ext(kOne + 1, -1075 - 63), 0x1p-1074},
        RoundingCase{"FarBelowSubnormals", power(-1200), 0.0},
        RoundingCase{"NegativeTinyKeepsItsSign", ext(kOne, -1200 - 63, true), -0.0},
        RoundingCase{"NegativeZero", Extended{true}, -0.0}),
    [](const testing::TestParamInfo<RoundingCase>& param) { return param.param.name; });

TEST(ExtendedFromDouble, EveryKindOfDoubleComesBackUnchanged) {
    for (const double x : {0.0, -0.0, 1.0, -1.0, 0.1, -0.9999999999999999, 0x1p-1022, 0x1p-1074,
                           -0x1.fffffffffffffp-1023, 0x1.23456789abcdep-1060,
                           std::numeric_limits<double>::max(), 3.553e-44}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(toDouble(extendedFromDouble(x))),
                  std::bit_cast<uint64_t>(x))
            << x;
    }
}

}  // namespace
}  // namespace tw3
