/*
 * Checks the way from a host parameter's held float to its shown text and back to a value. Two
 * tables of cases drive parameterised tests, one for the round trip and one for reading texts
 * alone; two plain tests sweep the stepped parameters and the millionths of flavor. hostTextOf
 * turns a held value into a text, and hostValueOfText turns a text into a double, or into nothing
 * when it refuses it. No test changes shared state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/normalised_parameters.h"
#include "engine/parameter_texts.h"
#include "test_support/case_name.h"

namespace tw3 {
namespace {

constexpr uint32_t kTempo = 0, kCount = 1, kTuple = 2, kTriplet = 3, kFlavor = 4, kFollow = 5,
                   kBypass = 6;

TEST(ParameterTexts, StepsAndUnitsOfEveryHostParameter) {
    // A step count of 0 covers the continuous flavor as well as ids that name no parameter (7 and
    // 0xFFFFFFFF), so a caller must test it before dividing by it.
    const struct {
        uint32_t id;
        int32_t steps;
        int32_t lowest;
        std::string_view unit;
    } expected[] = {{kTempo, 200, 40, "bpm"}, {kCount, 32, 0, ""}, {kTuple, 16, 0, "th note"},
                    {kTriplet, 1, 0, ""},     {kFlavor, 0, 0, ""}, {kFollow, 1, 0, ""},
                    {kBypass, 1, 0, ""},      {7, 0, 0, ""},       {0xFFFFFFFF, 0, 0, ""}};
    for (const auto& e : expected) {
        EXPECT_EQ(hostStepCount(e.id), e.steps) << e.id;
        EXPECT_EQ(hostLowestWholeValue(e.id), e.lowest) << e.id;
        EXPECT_EQ(hostUnitOf(e.id), e.unit) << e.id;
    }
    EXPECT_EQ(kHostParameterCount, 7u);
}

// `held` is the normalised float; `text` and `withUnit` are equal wherever the parameter has no
// unit.
struct TextCase {
    std::string name;
    uint32_t id;
    float held;
    std::string text;
    std::string withUnit;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class HostText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HostText, NamesTheValueAndReadsBackToItsStep) {
    const TextCase& c = GetParam();
    EXPECT_EQ(hostTextOf(c.id, c.held), c.text);
    EXPECT_EQ(hostTextOf(c.id, c.held, UnitInText::yes), c.withUnit);
    // The value read back may differ from the held one, but must show the same text. Tempo held at
    // 0.40052 is 80.104 of 200 steps and shows 120; that text reads back as 80 / 200 = 0.4, which
    // shows 120 again.
    const std::optional<double> back = hostValueOfText(c.id, c.text);
    // Has to be an ASSERT: the last check dereferences `back`, which an EXPECT would let through
    // empty.
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(hostValueOfText(c.id, c.withUnit), back) << c.withUnit;
    EXPECT_EQ(hostTextOf(c.id, static_cast<float>(*back)), c.text);
}

// A held NaN shows a fallback: 80 for tempo, the same text as for 0.2, and On for follow.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Values, HostText,
    ::testing::Values(
        TextCase{"TempoInitial", kTempo, 0.2f, "80", "80 bpm"},
        TextCase{"TempoLowest", kTempo, 0.0f, "40", "40 bpm"},
        TextCase{"TempoHighest", kTempo, 1.0f, "240", "240 bpm"},
        TextCase{"TempoBetweenSteps", kTempo, 0.40052f, "120", "120 bpm"},
        TextCase{"TempoNotANumber", kTempo, kNaN, "80", "80 bpm"},
        TextCase{"CountNone", kCount, 0.0f, "0 (no downbeat)", "0 (no downbeat)"},
        TextCase{"CountInitial", kCount, 0.2f, "6 (3+3)", "6 (3+3)"},
        TextCase{"CountThree", kCount, 3.0f / 32.0f, "3", "3"},
        TextCase{"CountHighest", kCount, 1.0f, "32 (8+8+8+8)", "32 (8+8+8+8)"},
        TextCase{"TupleZero", kTuple, 0.0f, "0", "0 th note"},
        TextCase{"TupleInitial", kTuple, 0.2f, "3", "3 th note"},
        TextCase{"TupleHighest", kTuple, 1.0f, "16", "16 th note"},
        TextCase{"TripletOff", kTriplet, 0.0f, "Off", "Off"},
        TextCase{"TripletOn", kTriplet, 1.0f, "On", "On"},
        // The engine plays the shuffle from about 0.2513 on; the text says what is heard.
        TextCase{"TripletOnBeforeTheVst2DisplayShowsIt", kTriplet, 0.3f, "On", "On"},
        TextCase{"FlavorInitial", kFlavor, 0.5f, "0.5", "0.5"},
        TextCase{"FlavorZero", kFlavor, 0.0f, "0", "0"},
        TextCase{"FlavorOne", kFlavor, 1.0f, "1", "1"},
        TextCase{"FlavorSevenTenths", kFlavor, 0.7f, "0.7", "0.7"},
        TextCase{"FlavorSixDecimals", kFlavor, 0.123456789f, "0.123457", "0.123457"},
        TextCase{"FlavorSmallest", kFlavor, 0.000001f, "0.000001", "0.000001"},
        TextCase{"FlavorBelowAMillionth", kFlavor, 0.0000004f, "0", "0"},
        TextCase{"FlavorJustBelowOne", kFlavor, 0.9999999f, "1", "1"},
        TextCase{"FollowOn", kFollow, 1.0f, "On", "On"},
        TextCase{"FollowOffBelowOneHalf", kFollow, 0.49f, "Off", "Off"},
        TextCase{"FollowNotANumberIsItsInitialOn", kFollow, kNaN, "On", "On"},
        TextCase{"BypassOff", kBypass, 0.0f, "Off", "Off"},
        TextCase{"BypassOn", kBypass, 1.0f, "On", "On"}),
    test::CaseNames{});

// Step k of every stepped parameter: its text and the text with its unit take back exactly k / N,
// which plays the whole number the text shows.
TEST(ParameterTexts, EveryStepsTextTakesBackTheStep) {
    for (uint32_t id = 0; id < kHostParameterCount; ++id) {
        const int32_t steps = hostStepCount(id);
        // `steps > 0` keeps flavor out: with 0 steps, k = 0 would still pass `k <= steps`, and the
        // division below would give NaN.
        for (int32_t k = 0; k <= steps && steps > 0; ++k) {
            const double step = static_cast<double>(k) / steps;
            const std::string text = hostTextOf(id, static_cast<float>(step));
            // The optional is compared with a plain double, so a refused text fails here as well
            // as an inexact one.
            EXPECT_EQ(hostValueOfText(id, text), step) << id << " '" << text << "'";
            EXPECT_EQ(
                hostValueOfText(id, hostTextOf(id, static_cast<float>(step), UnitInText::yes)),
                step);
            // Tempo step 80 must give 40 + 80 = 120.
            EXPECT_EQ(hostWholeValueOf(id, static_cast<float>(step)), hostLowestWholeValue(id) + k);
        }
    }
}

// Every millionth's float shows that millionth and takes back that float.
TEST(ParameterTexts, FlavorMillionthsTakeBackTheirFloat) {
    // The stride of 7 keeps the sweep short and ends at 999999; the value 1 has its own row in the
    // table above.
    for (int32_t k = 0; k <= 1000000; k += 7) {
        const float value = static_cast<float>(k / 1e6);
        const std::string text = hostTextOf(kFlavor, value);
        ASSERT_EQ(hostValueOfText(kFlavor, text), static_cast<double>(value)) << text;
        // Adding 1000000 preserves the leading zeros: k = 70 gives 1000070, then 0.000070, and
        // 0.00007 once the last zero is stripped.
        std::string digits = std::to_string(1000000 + k);
        std::string decimal = std::string(1, digits[0] == '2' ? '1' : '0') + '.' + digits.substr(1);
        while (decimal.back() == '0') decimal.pop_back();
        // Drops the point left behind when all six decimals were zeros, as for k = 0, whose text
        // is a plain 0.
        if (decimal.back() == '.') decimal.pop_back();
        ASSERT_EQ(text, decimal) << k;
    }
}

// An empty `value` means that the text must be refused.
struct ReadCase {
    std::string name;
    uint32_t id;
    std::string text;
    std::optional<double> value;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class TextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextRead, GivesTheValueOrNone) {
    // Equality is exact, with no tolerance: tempo 120 must give the double nearest to (120 - 40) /
    // 200 = 0.4.
    EXPECT_EQ(hostValueOfText(GetParam().id, GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextRead,
    ::testing::Values(
        ReadCase{"TempoPlain", kTempo, "120", 0.4},
        ReadCase{"TempoUnitWithoutSpace", kTempo, "120bpm", 0.4},
        ReadCase{"TempoUnitInCapitals", kTempo, " 120  BPM ", 0.4},
        ReadCase{"TempoBelowRange", kTempo, "39", std::nullopt},
        ReadCase{"TempoAboveRange", kTempo, "241", std::nullopt},
        ReadCase{"TempoWithFraction", kTempo, "80.5", std::nullopt},
        ReadCase{"TempoUnitAlone", kTempo, "bpm", std::nullopt},
        ReadCase{"TempoOtherUnit", kTempo, "120 Hz", std::nullopt},
        ReadCase{"TempoNegative", kTempo, "-120", std::nullopt},
        ReadCase{"CountIndexAsPlainNumber", kCount, "13", 13.0 / 32},
        ReadCase{"CountWrongGrouping", kCount, "6 (3+2)", std::nullopt},
        ReadCase{"CountAboveRange", kCount, "33", std::nullopt},
        ReadCase{"TupleWithUnit", kTuple, "8 th note", 0.5},
        ReadCase{"TupleWord", kTuple, "three", std::nullopt},
        ReadCase{"TupleAboveRange", kTuple, "17", std::nullopt},
        ReadCase{"TripletLowerCase", kTriplet, "on", 1.0},
        ReadCase{"TripletOne", kTriplet, "1", 1.0}, ReadCase{"TripletZero", kTriplet, "0", 0.0},
        ReadCase{"TripletTwo", kTriplet, "2", std::nullopt},
        ReadCase{"TripletYes", kTriplet, "yes", std::nullopt},
        ReadCase{"FollowOff", kFollow, "OFF", 0.0}, ReadCase{"BypassOne", kBypass, "1", 1.0},
        ReadCase{"FlavorLeadingPoint", kFlavor, ".25", 0.25},
        ReadCase{"FlavorOnePointZero", kFlavor, "1.000", 1.0},
        ReadCase{"FlavorSixDecimalsOfTheVst2", kFlavor, "0.699999", static_cast<double>(0.699999f)},
        ReadCase{"FlavorAboveOne", kFlavor, "1.5", std::nullopt},
        ReadCase{"FlavorJustAboveOne", kFlavor, "1.000000000001", std::nullopt},
        ReadCase{"FlavorSign", kFlavor, "-0.5", std::nullopt},
        ReadCase{"FlavorPointAlone", kFlavor, ".", std::nullopt},
        ReadCase{"FlavorTwoPoints", kFlavor, "0.5.1", std::nullopt},
        ReadCase{"FlavorExponent", kFlavor, "5e-1", std::nullopt},
        ReadCase{"Empty", kTempo, "", std::nullopt}, ReadCase{"NoParameter", 7, "1", std::nullopt}),
    test::CaseNames{});

}  // namespace
}  // namespace tw3
