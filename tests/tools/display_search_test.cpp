// Settings in a musician's units, found by reading the plug-in's own display back.

#include <gtest/gtest.h>

#include <string>

#include "test_support/case_name.h"
#include "tools/display_search.h"
#include "tools/hosted_effect.h"
#include "tools/plugin_library.h"

namespace tw3::render {
namespace {

// One search: the value asked of a parameter, and the exact text its display must then show.
struct Wanted {
    const char* parameter;
    double value;
    const char* display;  // what the plug-in shows for the value found
};

// GoogleTest prints the parameter through this in listings and failure messages.
void PrintTo(const Wanted& w, std::ostream* out) { *out << w.parameter << ' ' << w.value; }

// "Flavor_0p7": the parameter and the value wanted.
std::string caseNameOf(const Wanted& w) { return tw3::test::caseName(w.parameter, w.value); }

// Shares one loaded library among the tests of a suite, while each test makes its own HostedEffect
// so that no setting carries over. GoogleTest counts the TEST_P instantiation and the TEST_F tests
// on this fixture as separate suites, so loading and deleting happen once for each.
class DisplaySearch : public testing::TestWithParam<Wanted> {
protected:
    static void SetUpTestSuite() { library = new PluginLibrary(TW3_PLUGIN_FILE); }
    static void TearDownTestSuite() {
        delete library;
        // The next suite's set-up assigns a new library; until then no stale pointer remains.
        library = nullptr;
    }
    static PluginLibrary* library;
};
PluginLibrary* DisplaySearch::library = nullptr;

TEST_P(DisplaySearch, FindsAValueThePluginShowsAsAsked) {
    const Wanted& wanted = GetParam();
    HostedEffect effect(*library);
    const VstInt32 index = effect.findParameter(wanted.parameter);
    // A name that is not found gives a negative index, which must not go on to the search.
    ASSERT_GE(index, 0);
    std::string refusal;
    const auto match = findDisplayedValue(effect, index, wanted.value, refusal);
    // The match is dereferenced below, so a refusal has to end the test here, with its reason.
    ASSERT_TRUE(match) << refusal;
    EXPECT_EQ(match->display, wanted.display);
    // The value stays set, and the plug-in holds exactly what was found.
    EXPECT_EQ(effect.parameterDisplay(index), wanted.display);
    // Exact float equality is meant: the match reports the very value the plug-in now holds, not
    // one near it.
    EXPECT_EQ(effect.parameter(index), match->normalised);
    EXPECT_GE(match->normalised, 0.0f);
    EXPECT_LE(match->normalised, 1.0f);
}

// Count 0 and Triplet 0 show an empty text, which the search can match because an empty display
// reads as the number 0. Flavor 0.123456 uses all six decimals of its display.
INSTANTIATE_TEST_SUITE_P(
    WithinRange, DisplaySearch,
    testing::Values(Wanted{"Tempo", 40, "40"}, Wanted{"Tempo", 120, "120"},
                    Wanted{"Tempo", 240, "240"}, Wanted{"Count", 0, ""}, Wanted{"Count", 13, "13"},
                    Wanted{"Count", 32, "32"}, Wanted{"Tuple", 16, "16"}, Wanted{"Tuple", 4, "4"},
                    Wanted{"Triplet", 1, "1"}, Wanted{"Triplet", 0, ""},
                    Wanted{"Flavor", 0.7, "0.700000"}, Wanted{"Flavor", 0.123456, "0.123456"},
                    Wanted{"Flavor", 1, "1.000000"}, Wanted{"Flavor", 0, "0.000000"}),
    tw3::test::CaseNames());

TEST_F(DisplaySearch, TakesTheEndsOfTheRangeExactly) {
    // Triplet off must be 0 itself: the plug-in switches the feel on well below where its
    // display turns to 1.
    HostedEffect effect(*library);
    std::string refusal;
    EXPECT_EQ(findDisplayedValue(effect, effect.findParameter("Triplet"), 0, refusal)->normalised,
              0.0f);
    EXPECT_EQ(findDisplayedValue(effect, effect.findParameter("Triplet"), 1, refusal)->normalised,
              1.0f);
    EXPECT_EQ(findDisplayedValue(effect, effect.findParameter("Tempo"), 240, refusal)->normalised,
              1.0f);
}

TEST_F(DisplaySearch, LeavesTheParameterAsItWasWhenRefusing) {
    HostedEffect effect(*library);
    const VstInt32 tempo = effect.findParameter("Tempo");
    const float before = effect.parameter(tempo);
    std::string refusal;
    // Both ends are tried, 300 above the range and 39 below it.
    EXPECT_FALSE(findDisplayedValue(effect, tempo, 300, refusal));
    EXPECT_EQ(refusal, "Tempo shows values from 40 to 240");
    // A successful search leaves its value set, so a refused one has to put the earlier value
    // back, to the bit.
    EXPECT_EQ(effect.parameter(tempo), before);
    EXPECT_FALSE(findDisplayedValue(effect, tempo, 39, refusal));
    // Tempo shows whole numbers, so 80.25 is refused with its two neighbours named instead of
    // being rounded to 80.
    EXPECT_FALSE(findDisplayedValue(effect, tempo, 80.25, refusal));
    EXPECT_EQ(refusal, "Tempo can show 80 or 81 but nothing between");
    EXPECT_EQ(effect.parameter(tempo), before);
}

TEST(DisplayedNumber, ReadsTheTextsPlugInsShow) {
    EXPECT_EQ(displayedNumber("120"), 120.0);
    EXPECT_EQ(displayedNumber("0.500000"), 0.5);
    // An empty display counts as zero, which is what Count and Triplet show at their lowest
    // setting.
    EXPECT_EQ(displayedNumber(""), 0.0);
    EXPECT_EQ(displayedNumber("  7 "), 7.0);
    EXPECT_EQ(displayedNumber("-3"), -3.0);
    EXPECT_FALSE(displayedNumber("On"));
    // The whole text must be a number; a leading number followed by a unit is not enough.
    EXPECT_FALSE(displayedNumber("12 dB"));
    // Only finite numbers count, although common number parsers accept this word.
    EXPECT_FALSE(displayedNumber("inf"));
}

}  // namespace
}  // namespace tw3::render
