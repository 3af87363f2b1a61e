// The parameters as a host's generic editor and automation see them: their descriptions, the
// texts of their values and back (every step's and a table of Flavor's to the same value), the
// plain values hosts show and automate, and the values the controller holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/count_names.h"
#include "engine/normalised_parameters.h"
#include "test_support/case_name.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::narrow;
using tw3::vst3host::Plugin;
using tw3::vst3host::widen;

constexpr int32 kListed = 7;
constexpr ParamID kNoSuchId = 7;

std::string textOf(Plugin& plugin, ParamID id, double value) {
    String128 text{};
    if (plugin.controller->getParamStringByValue(id, value, text) != kResultOk) return "(refused)";
    return narrow(text);
}

std::optional<double> valueOf(Plugin& plugin, ParamID id, const std::string& text) {
    std::u16string wide = widen(text);
    ParamValue value = -1.0;
    if (plugin.controller->getParamValueByString(id, wide.data(), value) != kResultOk)
        return std::nullopt;
    return value;
}

struct Description {
    std::string name;
    int32 index;
    ParamID id;
    std::string units;
    int32 stepCount;
    double defaultValue;
    std::string defaultText;
    int32 flags = ParameterInfo::kCanAutomate;
};

void PrintTo(const Description& c, std::ostream* os) { *os << c.name; }

class ParameterDescription : public ::testing::TestWithParam<Description> {};

TEST_P(ParameterDescription, IsWhatAHostLists) {
    Plugin plugin;
    const Description& d = GetParam();
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(d.index, info), kResultTrue);
    EXPECT_EQ(info.id, d.id);
    EXPECT_EQ(narrow(info.title), d.name);
    EXPECT_EQ(narrow(info.shortTitle), d.name);
    EXPECT_EQ(narrow(info.units), d.units);
    EXPECT_EQ(info.stepCount, d.stepCount);
    EXPECT_EQ(info.defaultNormalizedValue, d.defaultValue);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, d.flags);
    EXPECT_EQ(plugin.controller->getParamNormalized(d.id), d.defaultValue);
    String128 text{};
    ASSERT_EQ(plugin.controller->getParamStringByValue(d.id, d.defaultValue, text), kResultOk);
    EXPECT_EQ(narrow(text), d.defaultText);
}

INSTANTIATE_TEST_SUITE_P(
    Vst3, ParameterDescription,
    ::testing::Values(Description{"Tempo", 0, 0, "bpm", 200, static_cast<double>(0.2f), "80"},
                      Description{"Count", 1, 1, "", 32, static_cast<double>(0.2f), "6 (3+3)"},
                      Description{"Tuple", 2, 2, "th note", 16, static_cast<double>(0.2f), "3"},
                      Description{"Triplet", 3, 3, "", 1, 0.0, "Off"},
                      Description{"Flavor", 4, 4, "", 0, 0.5, "0.5"},
                      Description{"Follow host", 5, 5, "", 1, 1.0, "On"},
                      Description{"Bypass", 6, 6, "", 1, 0.0, "Off",
                                  ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass}),
    tw3::test::CaseNames());

TEST(Parameters, ListedAndNoMore) {
    Plugin plugin;
    EXPECT_EQ(plugin.controller->getParameterCount(), kListed);
    ParameterInfo info{};
    EXPECT_EQ(plugin.controller->getParameterInfo(kListed, info), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParameterInfo(-1, info), kInvalidArgument);
    String128 text{};
    EXPECT_EQ(plugin.controller->getParamStringByValue(kNoSuchId, 0.5, text), kInvalidArgument);
    EXPECT_EQ(plugin.controller->setParamNormalized(kNoSuchId, 0.5), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamNormalized(kNoSuchId), 0.0);
    EXPECT_EQ(plugin.controller->getParamNormalized(kNoParamId), 0.0);
}

// A host's round trip through the texts: the text of every step reads back to exactly that
// step's value, with or without the unit the host shows beside it.
TEST(Parameters, EveryStepsTextReadsBackToTheStep) {
    Plugin plugin;
    for (int32 index = 0; index < kListed; ++index) {
        ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(index, info), kResultTrue);
        const ParamID id = info.id;
        const std::string units = narrow(info.units);
        for (int32 k = 0; k <= info.stepCount && info.stepCount > 0; ++k) {
            const double step = static_cast<double>(k) / info.stepCount;
            const std::string shown = textOf(plugin, id, step);
            ASSERT_FALSE(shown.empty()) << "parameter " << id << " step " << k;
            EXPECT_EQ(valueOf(plugin, id, shown), step)
                << "parameter " << id << " '" << shown << "'";
            if (!units.empty()) {
                EXPECT_EQ(valueOf(plugin, id, shown + " " + units), step) << shown << " " << units;
            }
        }
    }
}

// Flavor has no steps: a table of values (the floats nearest decimals of up to six places, which
// is what its text shows) read back to the same value.
TEST(Parameters, FlavorTextsReadBackToTheSameValue) {
    Plugin plugin;
    std::vector<float> table = {0.0f,     1.0f,      0.5f,      0.25f,     0.1f,
                                0.7f,     0.05f,     0.123456f, 0.000001f, 0.999999f,
                                0.33333f, 0.987654f, 0.2f,      0.6f,      0.000123f};
    for (int k = 0; k <= 1000000; k += 9973) table.push_back(static_cast<float>(k / 1e6));
    for (const float value : table) {
        const std::string shown = textOf(plugin, 4, static_cast<double>(value));
        EXPECT_EQ(valueOf(plugin, 4, shown), static_cast<double>(value)) << "'" << shown << "'";
    }
    EXPECT_EQ(textOf(plugin, 4, 0.7), "0.7");
    EXPECT_EQ(textOf(plugin, 4, 0.123456789), "0.123457");
}

// Between the steps and all over Flavor's range, a value's text reads back to a value with the
// same text, which plays the same whole number: what a host shows is what the engine plays.
TEST(Parameters, AnyValuesTextReadsBackToTheSameText) {
    Plugin plugin;
    for (int32 index = 0; index < kListed; ++index) {
        ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(index, info), kResultTrue);
        const ParamID id = info.id;
        for (int i = 0; i <= 2000; ++i) {
            const double value = i / 2000.0;
            const std::string shown = textOf(plugin, id, value);
            const std::optional<double> back = valueOf(plugin, id, shown);
            ASSERT_TRUE(back.has_value()) << "parameter " << id << " text '" << shown << "'";
            EXPECT_EQ(textOf(plugin, id, *back), shown) << "parameter " << id << " at " << value;
            if (id == 4) continue;
            // Tempo's plain value is the held value; what it plays is its whole bpm.
            if (id == 0) {
                EXPECT_EQ(tw3::tempoOf(static_cast<float>(*back)),
                          tw3::tempoOf(static_cast<float>(value)))
                    << "parameter " << id << " at " << value;
                continue;
            }
            EXPECT_EQ(plugin.controller->normalizedParamToPlain(id, *back),
                      plugin.controller->normalizedParamToPlain(id, value))
                << "parameter " << id << " at " << value;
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

INSTANTIATE_TEST_SUITE_P(
    Vst3, UnreadableText,
    ::testing::Values(
        RefusedText{"TempoBelowRange", 0, "39"}, RefusedText{"TempoAboveRange", 0, "241"},
        RefusedText{"TempoEmpty", 0, ""}, RefusedText{"TempoWithFraction", 0, "80.5"},
        RefusedText{"CountAboveRange", 1, "33"}, RefusedText{"CountNegative", 1, "-1"},
        RefusedText{"TupleWord", 2, "three"}, RefusedText{"TempoOtherUnit", 0, "120 Hz"},
        RefusedText{"CountWrongGrouping", 1, "6 (3+2)"}, RefusedText{"TripletTwo", 3, "2"},
        RefusedText{"TripletYes", 3, "yes"}, RefusedText{"FlavorAboveOne", 4, "1.5"},
        RefusedText{"FlavorWithSign", 4, "-0.5"}, RefusedText{"FlavorNoDigits", 4, "."}),
    tw3::test::CaseNames());

struct Steps {
    std::string name;
    ParamID id;
    int32 steps;
    int32 lowest;              // the whole number of step 0
    bool plainIsWhole = true;  // else the plain value is the held value, as projects keep it
};

void PrintTo(const Steps& c, std::ostream* os) { *os << c.name; }

class SteppedParameter : public ::testing::TestWithParam<Steps> {};

// The text of step k of a stepped parameter, as a host lists it.
std::string stepText(ParamID id, int32 whole) {
    switch (id) {
        case 1: return tw3::countName(whole);
        case 3: return whole == 0 ? "Off" : "On";
        default: return std::to_string(whole);
    }
}

// Step k of N is the normalised value k / N; the engine plays the whole number lowest + k there,
// its text names that number, and its plain value is that number (Tempo's is its held value, as
// projects saved while it was continuous keep it). A whole plain value gives its step back, and
// one between steps the nearest step.
TEST_P(SteppedParameter, EachStepPlaysItsWholeNumber) {
    Plugin plugin;
    const Steps& s = GetParam();
    const auto id = static_cast<tw3::ParameterId>(s.id);
    for (int32 k = 0; k <= s.steps; ++k) {
        const double normalised = static_cast<double>(k) / s.steps;
        const int32 whole = s.lowest + k;
        if (s.plainIsWhole) {
            EXPECT_EQ(plugin.controller->normalizedParamToPlain(s.id, normalised), whole);
            EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, whole), normalised);
            EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, whole + 0.4), normalised);
        } else {
            EXPECT_EQ(plugin.controller->normalizedParamToPlain(s.id, normalised),
                      static_cast<double>(static_cast<float>(normalised)));
        }
        EXPECT_EQ(textOf(plugin, s.id, normalised), stepText(s.id, whole));
        tw3::NormalisedValues values = tw3::normalisedInitials();
        values[s.id] = static_cast<float>(normalised);
        const tw3::ClockSettings settings = tw3::clockSettingsFromNormalised(values);
        const int32 played = id == tw3::ParameterId::tempo   ? settings.tempo
                             : id == tw3::ParameterId::count ? settings.countIndex
                             : id == tw3::ParameterId::tuple ? static_cast<int32>(settings.tuple)
                                                             : (settings.triplet ? 1 : 0);
        EXPECT_EQ(played, whole) << "step " << k;
    }
    // Plain values outside the steps are brought to the ends.
    if (!s.plainIsWhole) return;
    EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, s.lowest - 3.0), 0.0);
    EXPECT_EQ(plugin.controller->plainParamToNormalized(s.id, s.lowest + s.steps + 5.0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Vst3, SteppedParameter,
                         ::testing::Values(Steps{"Tempo", 0, 200, 40, false},
                                           Steps{"Count", 1, 32, 0}, Steps{"Tuple", 2, 16, 0},
                                           Steps{"Triplet", 3, 1, 0}),
                         tw3::test::CaseNames());

// Flavor has no steps: its plain value is the normalised value the plug-in holds.
TEST(Parameters, ContinuousPlainValuesAreTheHeldValues) {
    Plugin plugin;
    for (const ParamID id : {ParamID{4}}) {
        for (const double value : {0.0, 0.1, 0.40052, 0.5, 0.999, 1.0}) {
            const double plain = plugin.controller->normalizedParamToPlain(id, value);
            EXPECT_EQ(plain, static_cast<double>(static_cast<float>(value)));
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
