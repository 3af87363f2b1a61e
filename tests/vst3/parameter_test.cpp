// The five parameters as a host's generic editor and automation see them: their descriptions,
// the texts of their values (the VST 2 effect's displays) and back, the plain values hosts show
// and automate, and the values the controller holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/normalised_display.h"
#include "engine/normalised_parameters.h"
#include "test_support/case_name.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::narrow;
using tw3::vst3host::Plugin;
using tw3::vst3host::widen;

// The tests question the controller directly, without starting any audio, and hold its answers
// against fixed tables and against the engine's own functions. A value travels from normalised to
// text, to plain or into the engine's settings, and back where a way back exists. Each test makes
// its own plug-in, so a value set in one case cannot reach another. Most comparisons are exact,
// which works because the expected numbers are themselves 32-bit floats widened to double.
struct Description {
    std::string name;
    ParamID id;
    std::string units;
    int32 stepCount;
    double defaultValue;
    std::string defaultText;
};

void PrintTo(const Description& c, std::ostream* os) { *os << c.name; }

class ParameterDescription : public ::testing::TestWithParam<Description> {};

TEST_P(ParameterDescription, MatchesTheVst2Effect) {
    Plugin plugin;
    const Description& d = GetParam();
    ParameterInfo info{};
    // The id is used as the index here, so the test also requires that parameters are listed in
    // the order of their ids.
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32>(d.id), info), kResultTrue);
    EXPECT_EQ(info.id, d.id);
    EXPECT_EQ(narrow(info.title), d.name);
    EXPECT_EQ(narrow(info.shortTitle), d.name);
    EXPECT_EQ(narrow(info.units), d.units);
    EXPECT_EQ(info.stepCount, d.stepCount);
    // The comparison is exact. The float 0.2f widened to double is slightly more than the double
    // 0.2, so a default written as the double would fail.
    EXPECT_EQ(info.defaultNormalizedValue, d.defaultValue);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    // A new controller must already hold the default, before any state or host value has reached
    // it.
    EXPECT_EQ(plugin.controller->getParamNormalized(d.id), d.defaultValue);
    String128 text{};
    ASSERT_EQ(plugin.controller->getParamStringByValue(d.id, d.defaultValue, text), kResultOk);
    EXPECT_EQ(narrow(text), d.defaultText);
}

// The texts follow from the defaults: 0.2 of 32 steps is 6.4 and shows as 6, and 0.2 of 16 steps
// is 3.2 and shows as 3. Triplet at 0 has an empty text.
INSTANTIATE_TEST_SUITE_P(
    Vst3, ParameterDescription,
    ::testing::Values(Description{"Tempo", 0, "bpm", 0, static_cast<double>(0.2f), "80"},
                      Description{"Count", 1, "", 32, static_cast<double>(0.2f), "6"},
                      Description{"Tuple", 2, "th note", 16, static_cast<double>(0.2f), "3"},
                      Description{"Triplet", 3, "", 1, 0.0, ""},
                      Description{"Flavor", 4, "", 0, 0.5, "0.500000"}),
    tw3::test::CaseNames());

TEST(Parameters, FiveAndNoMore) {
    Plugin plugin;
    EXPECT_EQ(plugin.controller->getParameterCount(), 5);
    ParameterInfo info{};
    // Index 5 is the first past the end. The index is signed, so -1 needs a check of its own.
    EXPECT_EQ(plugin.controller->getParameterInfo(5, info), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParameterInfo(-1, info), kInvalidArgument);
    String128 text{};
    EXPECT_EQ(plugin.controller->getParamStringByValue(5, 0.5, text), kInvalidArgument);
    EXPECT_EQ(plugin.controller->setParamNormalized(5, 0.5), kInvalidArgument);
    // This call returns a value and no result code, so an unknown id can only be answered with a
    // number, and that is 0.
    EXPECT_EQ(plugin.controller->getParamNormalized(kNoParamId), 0.0);
}

// Every parameter's text at values all over 0..1 is the VST 2 effect's display of the same
// value, and reading that text back gives a value with the same text.
TEST(Parameters, TextsAreTheVst2DisplaysAndReadBack) {
    Plugin plugin;
    for (const tw3::ParameterId id : tw3::kParameterIds) {
        const ParamID pid = tw3::indexOf(id);
        // The 2001 values lie 0.0005 apart and include both 0 and 1.
        for (int i = 0; i <= 2000; ++i) {
            const double value = i / 2000.0;
            String128 text{};
            ASSERT_EQ(plugin.controller->getParamStringByValue(pid, value, text), kResultOk);
            const std::string shown = narrow(text);
            // The engine's display function takes a float, so the value is narrowed first, as it
            // is when the plug-in holds it.
            EXPECT_EQ(shown, tw3::displayTextOf(id, static_cast<float>(value)).c_str())
                << "parameter " << pid << " at " << value;
            // The text needs a named, writable copy because getParamValueByString takes a
            // non-const pointer.
            std::u16string wide = widen(shown);
            // The start value of -1 lies outside the range, so a call that reported success
            // without writing would not pass for a real value.
            ParamValue back = -1.0;
            ASSERT_EQ(plugin.controller->getParamValueByString(pid, wide.data(), back), kResultOk)
                << "parameter " << pid << " text '" << shown << "'";
            String128 again{};
            ASSERT_EQ(plugin.controller->getParamStringByValue(pid, back, again), kResultOk);
            // Texts are compared, not values, because many values share one text. Count shows 6 at
            // 0.19 (6.08 steps) and at 0.2 (6.4 steps), and the text alone cannot tell which it
            // was.
            EXPECT_EQ(narrow(again), shown) << "parameter " << pid << " at " << value;
        }
    }
}

// A text that the named parameter must not accept; the same text may be fine for another one.
struct RefusedText {
    std::string name;
    ParamID id;
    std::string text;
};

void PrintTo(const RefusedText& c, std::ostream* os) { *os << c.name; }

class UnreadableText : public ::testing::TestWithParam<RefusedText> {};

TEST_P(UnreadableText, IsRefusedAndLeavesTheValue) {
    Plugin plugin;
    std::u16string wide = widen(GetParam().text);
    // The caller's value is set to something recognisable, so that a parser which writes before it
    // has checked the whole text is caught.
    ParamValue value = 0.25;
    EXPECT_EQ(plugin.controller->getParamValueByString(GetParam().id, wide.data(), value),
              kResultFalse);
    EXPECT_EQ(value, 0.25);
}

// The numbers stand just outside a range or break its form: 33 is one past Count's 32 steps, and
// Tempo takes whole numbers only, so 80.5 is refused. The empty text is refused for Tempo,
// although it is what the stepped parameters show at 0.
INSTANTIATE_TEST_SUITE_P(
    Vst3, UnreadableText,
    ::testing::Values(RefusedText{"TempoBelowRange", 0, "39"},
                      RefusedText{"TempoAboveRange", 0, "241"}, RefusedText{"TempoEmpty", 0, ""},
                      RefusedText{"TempoWithFraction", 0, "80.5"},
                      RefusedText{"CountAboveRange", 1, "33"},
                      RefusedText{"CountNegative", 1, "-1"}, RefusedText{"TupleWord", 2, "three"},
                      RefusedText{"TripletTwo", 3, "2"}, RefusedText{"FlavorAboveOne", 4, "1.5"},
                      RefusedText{"FlavorWithSign", 4, "-0.5"},
                      RefusedText{"FlavorNoDigits", 4, "."}),
    tw3::test::CaseNames());

struct Steps {
    std::string name;
    ParamID id;
    // The number of steps, not of values: 32 steps give the 33 values from 0 to 32.
    int32 steps;
};

void PrintTo(const Steps& c, std::ostream* os) { *os << c.name; }

class SteppedParameter : public ::testing::TestWithParam<Steps> {};

// Step k of N is the normalised value k / N; the engine plays the whole number k there, its
// text is k, and its plain value is k. A plain value gives its step back.
TEST_P(SteppedParameter, EachStepPlaysItsWholeNumber) {
    Plugin plugin;
    const Steps& s = GetParam();
    const auto id = static_cast<tw3::ParameterId>(s.id);
    for (int32 k = 0; k <= s.steps; ++k) {
        // The step counts 32, 16 and 1 are powers of two, so each quotient is exact in a double
        // and in a float. Count's step 6 is 6 / 32 = 0.1875, with no rounding. The exact
        // comparisons below rest on this and might fail with a count such as 10.
        const double normalised = static_cast<double>(k) / s.steps;
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(s.id, normalised), k);
        EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, k), normalised);
        String128 text{};
        ASSERT_EQ(plugin.controller->getParamStringByValue(s.id, normalised, text), kResultOk);
        // Step 0 is the exception: its text is empty, not "0".
        EXPECT_EQ(narrow(text), k == 0 ? "" : std::to_string(k));
        // Only the tested parameter is changed; the others stay at their initial values.
        tw3::NormalisedValues values = tw3::normalisedInitials();
        values[s.id] = static_cast<float>(normalised);
        const tw3::ClockSettings settings = tw3::clockSettingsFromNormalised(values);
        // Each stepped parameter ends in a different field of the settings, and the one being
        // tested is picked by its id. Triplet is a flag there, so it is turned into 0 or 1.
        const int32 played = id == tw3::ParameterId::count   ? settings.countIndex
                             : id == tw3::ParameterId::tuple ? static_cast<int32>(settings.tuple)
                                                             : (settings.triplet ? 1 : 0);
        EXPECT_EQ(played, k) << "step " << k;
    }
    // Plain values outside the steps are brought to the ends.
    EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, -3.0), 0.0);
    // For Count this is 37, which must give 1.0 and not 37 / 32.
    EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, s.steps + 5.0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Vst3, SteppedParameter,
                         ::testing::Values(Steps{"Count", 1, 32}, Steps{"Tuple", 2, 16},
                                           Steps{"Triplet", 3, 1}),
                         tw3::test::CaseNames());

// Tempo and Flavor have no steps: their plain value is the normalised value the plug-in holds.
TEST(Parameters, ContinuousPlainValuesAreTheHeldValues) {
    Plugin plugin;
    for (const ParamID id : {ParamID{0}, ParamID{4}}) {
        for (const double value : {0.0, 0.1, 0.40052, 0.5, 0.999, 1.0}) {
            const double plain = plugin.controller->normalizedParamToPlain(id, value);
            // The double 0.1 is not a float, so its plain value is the nearest float, widened
            // again. Values such as 0.5 pass unchanged.
            EXPECT_EQ(plain, static_cast<double>(static_cast<float>(value)));
            // The plain value is already a float, so going back must not round a second time.
            EXPECT_EQ(plugin.controller->plainParamToNormalized(id, plain), plain);
        }
    }
}

// What a host sends and what the controller must then report, both as doubles.
struct HeldValue {
    std::string name;
    double sent;
    double held;  // for Tempo, whose initial value is 0.2
};

void PrintTo(const HeldValue& c, std::ostream* os) { *os << c.name; }

class HostValue : public ::testing::TestWithParam<HeldValue> {};

// The controller keeps a host's value as the 32-bit float the state holds, within 0..1.
TEST_P(HostValue, IsHeldAsTheNearestFloatWithinRange) {
    Plugin plugin;
    EXPECT_EQ(plugin.controller->setParamNormalized(0, GetParam().sent), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(0), GetParam().held);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Not-a-number fails every ordered comparison, so limiting to the range does not catch it by
// itself; the expected result is that Tempo keeps its initial 0.2f. The smallest double, 4.9e-324,
// is far below the smallest float and becomes 0. 1e300 is beyond the float range and must end at
// 1.
INSTANTIATE_TEST_SUITE_P(Vst3, HostValue,
                         ::testing::Values(HeldValue{"Zero", 0.0, 0.0}, HeldValue{"One", 1.0, 1.0},
                                           HeldValue{"Half", 0.5, 0.5},
                                           HeldValue{"Tenth", 0.1, static_cast<double>(0.1f)},
                                           HeldValue{"BelowZero", -0.25, 0.0},
                                           HeldValue{"AboveOne", 7.0, 1.0},
                                           HeldValue{"Huge", 1e300, 1.0},
                                           HeldValue{"MinusInfinity", -kInfinity, 0.0},
                                           HeldValue{"NotANumber", kNaN, static_cast<double>(0.2f)},
                                           HeldValue{"Subnormal", 4.9e-324, 0.0}),
                         tw3::test::CaseNames());

}  // namespace
