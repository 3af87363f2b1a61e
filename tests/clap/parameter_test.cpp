// What a host lists and shows: the seven parameters' info, the text of every value a stepped
// parameter takes and of a table of Flavor values, each text (with and without its unit) and a
// plain number read back to the same value, and what the plug-in makes of plain values off its
// steps or outside its ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "test_support/case_name.h"

namespace {

using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::Plugin;

constexpr uint32_t kAutomatable = CLAP_PARAM_IS_AUTOMATABLE;
constexpr uint32_t kStepped = CLAP_PARAM_IS_STEPPED | kAutomatable;
constexpr uint32_t kEnum = CLAP_PARAM_IS_ENUM | kStepped;

struct Listed {
    std::string name;
    uint32_t flags;
    double min, max, initial;
    std::string initialText;
};

// In host order: the index is the ID.
const std::vector<Listed> kListed = {
    {"Tempo", kStepped, 40, 240, 80, "80 bpm"},
    {"Count", kEnum, 0, 32, 6, "6 (3+3)"},
    {"Tuple", kStepped, 0, 16, 3, "3 th note"},
    {"Triplet", kEnum, 0, 1, 0, "Off"},
    {"Flavor", kAutomatable, 0, 1, 0.5, "0.5"},
    {"Follow host", kEnum, 0, 1, 1, "On"},
    {"Bypass", kEnum | CLAP_PARAM_IS_BYPASS, 0, 1, 0, "Off"},
};

TEST(Parameters, ListsSevenWithTheVst3sIdsRangesAndStartingValues) {
    Host host;
    Plugin plugin(host);
    const clap_plugin_t* p = plugin.plugin();
    ASSERT_EQ(plugin.params->count(p), kListed.size());
    for (uint32_t i = 0; i < kListed.size(); ++i) {
        const Listed& expected = kListed[i];
        clap_param_info_t info{};
        ASSERT_TRUE(plugin.params->get_info(p, i, &info));
        EXPECT_EQ(info.id, i);
        EXPECT_STREQ(info.name, expected.name.c_str());
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.flags, expected.flags) << expected.name;
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_EQ(info.min_value, expected.min) << expected.name;
        EXPECT_EQ(info.max_value, expected.max) << expected.name;
        EXPECT_EQ(info.default_value, expected.initial) << expected.name;
        EXPECT_EQ(plugin.value(i), expected.initial) << expected.name;
        EXPECT_EQ(plugin.text(i, plugin.value(i)), expected.initialText) << expected.name;
    }
    clap_param_info_t info{};
    EXPECT_FALSE(plugin.params->get_info(p, 7, &info));
    EXPECT_FALSE(plugin.params->get_info(p, 0, nullptr));
    double value = 0.0;
    EXPECT_FALSE(plugin.params->get_value(p, 7, &value));
    EXPECT_FALSE(plugin.params->get_value(p, CLAP_INVALID_ID, &value));
    EXPECT_FALSE(plugin.text(7, 0.0));
    EXPECT_FALSE(plugin.valueOfText(7, "0"));
}

// What the host shows for a value, then what the plug-in holds when the host sends it.
struct SteppedCase {
    clap_id id;
    std::string name;
};

void PrintTo(const SteppedCase& c, std::ostream* os) { *os << c.name; }

class EveryStep : public ::testing::TestWithParam<SteppedCase> {};

TEST_P(EveryStep, HasATextThatReadsBackAndAValueTheHostGetsBack) {
    const clap_id id = GetParam().id;
    Host host;
    Plugin plugin(host);
    const Listed& listed = kListed[id];
    std::vector<std::string> seen;
    for (double whole = listed.min; whole <= listed.max; whole += 1.0) {
        const std::optional<std::string> text = plugin.text(id, whole);
        ASSERT_TRUE(text) << whole;
        ASSERT_FALSE(text->empty()) << whole;
        for (const std::string& before : seen) ASSERT_NE(*text, before) << "two values, one text";
        seen.push_back(*text);
        EXPECT_EQ(plugin.valueOfText(id, *text), whole) << '"' << *text << '"';
        // Without the unit, and as a plain number, where the number is what the value plays.
        const std::size_t space = text->find(' ');
        if ((id == 0 || id == 2) && space != std::string::npos) {
            EXPECT_EQ(plugin.valueOfText(id, text->substr(0, space)), whole) << *text;
        }
        if (id != 3 && id < 5) {
            EXPECT_EQ(plugin.valueOfText(id, std::to_string(static_cast<int>(whole))), whole);
        }

        EventList events;
        events.addValue(0, id, whole);
        plugin.flush(events);
        EXPECT_EQ(plugin.value(id), whole);
        EXPECT_EQ(plugin.text(id, plugin.value(id)), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Clap, EveryStep,
                         ::testing::Values(SteppedCase{0, "Tempo"}, SteppedCase{1, "Count"},
                                           SteppedCase{2, "Tuple"}, SteppedCase{3, "Triplet"},
                                           SteppedCase{5, "FollowHost"}, SteppedCase{6, "Bypass"}),
                         tw3::test::CaseNames());

TEST(Parameters, CountTextsNameTheGroupingAndTheSwitchesReadOnOrOff) {
    Host host;
    Plugin plugin(host);
    EXPECT_EQ(plugin.text(1, 0.0), "0 (no downbeat)");
    EXPECT_EQ(plugin.text(1, 4.0), "4 (2+2)");
    EXPECT_EQ(plugin.text(0, 120.0), "120 bpm");
    EXPECT_EQ(plugin.text(2, 0.0), "0 th note");
    EXPECT_EQ(plugin.text(3, 1.0), "On");
    for (const clap_id id : {3u, 5u, 6u}) {
        EXPECT_EQ(plugin.valueOfText(id, "on"), 1.0);
        EXPECT_EQ(plugin.valueOfText(id, "OFF"), 0.0);
        EXPECT_EQ(plugin.valueOfText(id, "1"), 1.0);
    }
}

// Flavor turns continuously: a text shows the value to a millionth, and reads back as a value
// with the same text, within half a millionth of the value shown.
TEST(Parameters, FlavorTextsReadBackToTheSameText) {
    Host host;
    Plugin plugin(host);
    for (const double value : {0.0, 1.0, 0.5, 0.7, 0.25, 0.123456789, 1e-7, 0.9999996, 0.3333333,
                               static_cast<double>(0.7f), 5e-7, 0.0000015}) {
        const std::optional<std::string> text = plugin.text(4, value);
        ASSERT_TRUE(text) << value;
        const std::optional<double> back = plugin.valueOfText(4, *text);
        ASSERT_TRUE(back) << *text;
        EXPECT_EQ(plugin.text(4, *back), text) << value;
        EXPECT_NEAR(*back, std::stod(*text), 5e-7) << *text;
    }
    EXPECT_EQ(plugin.text(4, 0.7), "0.7");
    EXPECT_EQ(plugin.text(4, 1.0 / 3.0), "0.333333");
    EXPECT_EQ(plugin.valueOfText(4, ".5"), 0.5);
}

TEST(Parameters, TextsNamingNoValueAreRefused) {
    Host host;
    Plugin plugin(host);
    const std::vector<std::pair<clap_id, std::string>> refused = {
        {0, ""},        {0, "fast"}, {0, "39"},        {0, "241"},  {0, "120.5"}, {0, "-80"},
        {0, "120 bmp"}, {1, "33"},   {1, "6 (2+2+2)"}, {2, "17"},   {2, "1/4"},   {3, "maybe"},
        {3, "2"},       {4, "1.1"},  {4, "-0.5"},      {4, "half"}, {5, "yes"},   {6, " "},
    };
    for (const auto& [id, text] : refused)
        EXPECT_FALSE(plugin.valueOfText(id, text)) << id << " \"" << text << '"';
    double untouched = 42.0;
    EXPECT_FALSE(plugin.params->text_to_value(plugin.plugin(), 0, nullptr, &untouched));
    EXPECT_FALSE(plugin.params->text_to_value(plugin.plugin(), 0, "100", nullptr));
    EXPECT_EQ(untouched, 42.0);
}

// A text that does not fit is not cut short into another value's text.
TEST(Parameters, TextThatDoesNotFitIsRefusedWhole) {
    Host host;
    Plugin plugin(host);
    const clap_plugin_t* p = plugin.plugin();
    char buffer[16];
    EXPECT_FALSE(plugin.params->value_to_text(p, 0, 80.0, buffer, 6));  // "80 bpm" needs 7
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(plugin.params->value_to_text(p, 0, 80.0, buffer, 7));
    EXPECT_STREQ(buffer, "80 bpm");
    EXPECT_FALSE(plugin.params->value_to_text(p, 0, 80.0, buffer, 0));
    EXPECT_FALSE(plugin.params->value_to_text(p, 0, 80.0, nullptr, 16));
}

// Stepped values off their steps are truncated, as hosts convert them; values outside a range
// count as its nearest end, and a value that is not a number as the starting value.
TEST(Parameters, PlainValuesOffTheStepsOrRangesAreBroughtIn) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Sent {
        clap_id id;
        double sent, held;
    };
    const std::vector<Sent> cases = {
        {0, 120.99, 120},
        {0, 39.0, 40},
        {0, 1e300, 240},
        {0, -kInf, 40},
        {0, kNaN, 80},
        {1, 5.5, 5},
        {1, -3.0, 0},
        {1, 33.0, 32},
        {1, kNaN, 6},
        {2, 15.999, 15},
        {2, kInf, 16},
        {3, 0.99, 0},
        {3, 7.0, 1},
        {4, 1.5, 1},
        {4, -1.0, 0},
        {4, kNaN, 0.5},
        {4, 0.1, static_cast<double>(0.1f)},
        {5, 0.5, 0},
        {5, kNaN, 1},
        {6, 1.0, 1},
        {6, -0.0, 0},
    };
    for (const Sent& c : cases) {
        Host host;
        Plugin plugin(host);
        EventList events;
        events.addValue(0, c.id, c.sent);
        plugin.flush(events);
        EXPECT_EQ(plugin.value(c.id), c.held) << c.id << " sent " << c.sent;
        EXPECT_EQ(plugin.text(c.id, c.sent), plugin.text(c.id, c.held)) << c.id << " " << c.sent;
    }
}

}  // namespace
