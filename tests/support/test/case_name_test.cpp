/*
 * Pins down how test case names are made from text, numbers and whole case objects. Single values
 * go through namePart, caseName joins several such parts, and nameOfCase picks the source of a
 * case's name. The last test runs the CaseNames generator inside GoogleTest and compares the name
 * that was registered with the one expected.
 */
#include "test_support/case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using tw3::test::caseName;
using tw3::test::namePart;

TEST(NamePart, TextKeepsLettersAndDigitsAndJoinsTheRestWithOneUnderscore) {
    EXPECT_EQ(namePart("Fastest44k"), "Fastest44k");
    // Separators at either end vanish, and a run such as ": " gives one underscore, not two.
    EXPECT_EQ(namePart("  count index: 3/4 (triplet)  "), "count_index_3_4_triplet");
    EXPECT_EQ(namePart(std::string("a.b-c")), "a_b_c");
    EXPECT_EQ(namePart("\xc3\xa9t\xc3\xa9"), "t");  // bytes outside ASCII are separators
    EXPECT_EQ(namePart(""), "");
    EXPECT_EQ(namePart(static_cast<const char*>(nullptr)), "");
}

TEST(NamePart, NumbersReadAsDigitsWithoutPointOrSign) {
    EXPECT_EQ(namePart(0), "0");
    EXPECT_EQ(namePart(-40), "Minus40");
    // The smallest int64_t has no positive counterpart, so its digits cannot come from simply
    // negating it.
    EXPECT_EQ(namePart(std::numeric_limits<int64_t>::min()), "Minus9223372036854775808");
    EXPECT_EQ(namePart(uint32_t{4096}), "4096");
    EXPECT_EQ(namePart(true), "True");
    EXPECT_EQ(namePart(44100.0), "44100");
    EXPECT_EQ(namePart(0.25), "0p25");
    EXPECT_EQ(namePart(-1.5), "Minus1p5");
    // The point becomes "p" and the exponent's minus "m", while an exponent's plus is dropped.
    EXPECT_EQ(namePart(1e-05), "1em05");
    EXPECT_EQ(namePart(1e300), "1e300");
    // A float must not show its widened digits, which would begin 0.10000000149.
    EXPECT_EQ(namePart(0.1f), "0p1");
    // Negative zero compares equal to zero, so only its sign bit tells the two apart.
    EXPECT_EQ(namePart(-0.0), "Minus0");
    EXPECT_EQ(namePart(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(namePart(-std::numeric_limits<double>::infinity()), "MinusInf");
}

TEST(CaseName, JoinsItsPartsWithUnderscoresAndLeavesEmptyOnesOut) {
    EXPECT_EQ(caseName("Fastest", 192000.0, "Triplet"), "Fastest_192000_Triplet");
    EXPECT_EQ(caseName("Tuple", 2.5, "", "Flavor", -0.25), "Tuple_2p5_Flavor_Minus0p25");
    // "-" holds no letter or digit, so it shrinks to nothing and is left out just as "" is.
    EXPECT_EQ(caseName("", "-", "x"), "x");
}

// Every name part is a valid GoogleTest case name: letters, digits and underscores only.
TEST(CaseName, NeverHoldsAnythingButLettersDigitsAndUnderscores) {
    // The values bring in signs, points and exponents of both directions, and "-_-" is text made
    // of separators only.
    const std::string name = caseName("a b", -1e-300, std::numeric_limits<double>::max(), "-_-",
                                      std::numeric_limits<float>::denorm_min(), true);
    for (const char c : name) {
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_')
            << name;
    }
    EXPECT_EQ(name.find("__"), std::string::npos) << name;
}

// Has no caseNameOf of its own, so its name member is used.
struct Named {
    const char* name;
};
struct WithOwnName {
    int tempo;
};
// Stands in the same namespace as its type, so argument-dependent lookup can find it from the
// header's templates.
std::string caseNameOf(const WithOwnName& c) { return caseName("Bpm", c.tempo); }
void PrintTo(const WithOwnName& c, std::ostream* os) { *os << "tempo " << c.tempo; }

TEST(CaseNames, PrefersTheCasesOwnNameThenItsNameMemberThenItsValue) {
    EXPECT_EQ(tw3::test::nameOfCase(WithOwnName{120}), "Bpm_120");
    EXPECT_EQ(tw3::test::nameOfCase(Named{"slowest quietest"}), "slowest_quietest");
    EXPECT_EQ(tw3::test::nameOfCase(48000.0), "48000");
}

// The generator in use: these cases' names are what the listing shows.
class GeneratedNames : public testing::TestWithParam<WithOwnName> {};
TEST_P(GeneratedNames, AreTheCasesOwn) {
    EXPECT_EQ(testing::UnitTest::GetInstance()->current_test_info()->name(),
              "AreTheCasesOwn/" + caseNameOf(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Runs, GeneratedNames, testing::Values(WithOwnName{40}, WithOwnName{240}),
                         tw3::test::CaseNames());

}  // namespace
