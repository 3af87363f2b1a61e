// The five parameters as a host sees them: names, display texts and labels, the values it reads
// back, and what the engine plays for them, values a host should not send included.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "engine/parameters.h"
#include "test_host.h"
#include "test_support/case_name.h"

namespace tw3::vsttest {
namespace {

using test::CaseNames;
using test::namePart;

// Sets the five parameters by index as a host does and checks three things: the value read back,
// the display and label texts, and the rendered sound. A stored float comes back bit for bit,
// while texts and sound use a converted value, clamped to 0..1 and with NaN replaced by the
// initial one. Sound is compared exactly with an engine run directly on the converted settings.
// The last two tests change parameters between blocks and from a second thread.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// With ==, a NaN would differ from itself and -0.0 would equal 0.0; the read-back tests need the
// opposite in both cases.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

TEST(Parameters, NamesAndInitialTexts) {
    struct Row {
        const char* name;
        float value;
        const char* display;
        const char* label;
    };
    // The value is what getParameter returns, the display what it means: 0.2 as a count is 0.2 *
    // 32.99 = 6.6, cut to 6. A triplet that is off shows an empty text.
    const Row rows[5] = {{"Tempo", 0.2f, "80", "bpm"},
                         {"Count", 0.2f, "6", "6"},
                         {"Tuple", 0.2f, "3", "th note"},
                         {"Triplet", 0.0f, "", ""},
                         {"Flavor", 0.5f, "0.500000", ""}};
    Effect effect;
    for (VstInt32 index = 0; index < 5; ++index) {
        const Row& row = rows[index];
        HostText name, display, label;
        effect.dispatch(effGetParamName, index, 0, name.data());
        effect.dispatch(effGetParamDisplay, index, 0, display.data());
        effect.dispatch(effGetParamLabel, index, 0, label.data());
        EXPECT_TRUE(sameBits(effect.getParameter(index), row.value)) << row.name;
        EXPECT_TRUE(name.writtenLimited(row.name, 8)) << index << ": " << name.text();
        // "0.500000" is exactly eight characters, so the flavor text uses up the whole limit.
        EXPECT_TRUE(display.writtenLimited(row.display, 8)) << row.name << ": " << display.text();
        EXPECT_TRUE(label.writtenLimited(row.label, 8)) << row.name << ": " << label.text();
    }
}

// A value set on one parameter and the two texts expected for it.
struct DisplayCase {
    VstInt32 index;
    float value;
    const char* display;
    const char* label;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << "parameter " << c.index << " = " << c.value;
}

// "Count_0p4": the parameter's name and the value set.
std::string caseNameOf(const DisplayCase& c) {
    // The result of parameterAt() is dereferenced, so a display case must use an index from 0 to
    // 4.
    return test::caseName(declarationOf(*parameterAt(c.index)).name, c.value);
}

// Used by two sets of cases below, one with values within 0..1 and one with values outside it.
class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, ShowsWhatTheValueMeans) {
    Effect effect;
    effect.setParameter(GetParam().index, GetParam().value);
    HostText display, label;
    effect.dispatch(effGetParamDisplay, GetParam().index, 0, display.data());
    effect.dispatch(effGetParamLabel, GetParam().index, 0, label.data());
    EXPECT_TRUE(display.writtenLimited(GetParam().display, 8)) << display.text();
    EXPECT_TRUE(label.writtenLimited(GetParam().label, 8)) << label.text();
}

// Flavor digits are cut, not rounded: 0.7f is stored as 0.69999998... and shows 0.699999. Count
// 0.4 gives 0.4 * 32.99 = 13.2, so index 13, whose label is 11. Count and tuple show an empty text
// for zero, while their labels stay.
INSTANTIATE_TEST_SUITE_P(
    WithinRange, Display,
    testing::Values(DisplayCase{0, 0.0f, "40", "bpm"}, DisplayCase{0, 1.0f, "240", "bpm"},
                    DisplayCase{0, 0.5f, "140", "bpm"}, DisplayCase{1, 1.0f, "32", "32"},
                    DisplayCase{1, 0.0f, "", "0"}, DisplayCase{1, 0.5f, "16", "16"},
                    DisplayCase{1, 0.4f, "13", "11"}, DisplayCase{2, 1.0f, "16", "th note"},
                    DisplayCase{2, 0.0f, "", "th note"}, DisplayCase{3, 0.3f, "", ""},
                    DisplayCase{3, 0.6f, "1", ""}, DisplayCase{3, 1.0f, "1", ""},
                    DisplayCase{4, 1.0f, "1.000000", ""}, DisplayCase{4, 0.0f, "0.000000", ""},
                    DisplayCase{4, 0.7f, "0.699999", ""},
                    DisplayCase{4, 0.123456789f, "0.123456", ""}),
    CaseNames());

// What a host stores stays stored, but the display, like the engine, uses the value brought into
// 0..1, and a value that is not a number counts as the initial one.
INSTANTIATE_TEST_SUITE_P(
    OutsideRange, Display,
    testing::Values(DisplayCase{0, 2.0f, "240", "bpm"}, DisplayCase{0, -1.0f, "40", "bpm"},
                    DisplayCase{0, kNaN, "80", "bpm"}, DisplayCase{0, kInf, "240", "bpm"},
                    DisplayCase{1, 1.5f, "32", "32"}, DisplayCase{1, -0.1f, "", "0"},
                    DisplayCase{1, kNaN, "6", "6"}, DisplayCase{1, 1e30f, "32", "32"},
                    DisplayCase{2, 7.0f, "16", "th note"}, DisplayCase{2, kNaN, "3", "th note"},
                    DisplayCase{3, -kInf, "", ""}, DisplayCase{3, 5.0f, "1", ""},
                    DisplayCase{4, 3.0f, "1.000000", ""}, DisplayCase{4, -kInf, "0.000000", ""},
                    DisplayCase{4, kNaN, "0.500000", ""}),
    CaseNames());

TEST(Parameters, CountLabelIsThePulsesPerBarOfEveryCountIndex) {
    // The position is the count index. Indices 0 to 11, 16, 24 and 32 are labelled with their own
    // number and the others with a lower one: 13 gives 11, and 31 gives 23.
    const char* const labels[33] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                    "9",  "10", "11", "11", "11", "11", "13", "16", "13",
                                    "13", "17", "17", "17", "17", "19", "24", "19", "19",
                                    "19", "23", "23", "23", "23", "32"};
    Effect effect;
    // Both ends are included. The last value is 32.5 / 32.99 = 0.985, which still gives index 32.
    for (int countIndex = 0; countIndex <= 32; ++countIndex) {
        // The middle of the value range that truncates to this index.
        const auto value = static_cast<float>((countIndex + 0.5) / 32.99);
        effect.setParameter(1, value);
        HostText display, label;
        effect.dispatch(effGetParamDisplay, 1, 0, display.data());
        effect.dispatch(effGetParamLabel, 1, 0, label.data());
        // Index 0 shows an empty display although its label is "0".
        EXPECT_EQ(display.text(), countIndex == 0 ? "" : std::to_string(countIndex));
        EXPECT_TRUE(label.writtenLimited(labels[countIndex], 8))
            << "count index " << countIndex << ": " << label.text();
    }
}

TEST(Parameters, ValuesReadBackUnchangedWhateverTheHostStores) {
    // -0.0f and NaN are the values that only a comparison by bits can check. The ones outside 0..1
    // show that clamping is not applied to what is stored.
    const float values[] = {0.0f,  1.0f,  0.2f, 0.333333343f, 1e-30f, -0.0f,
                            -3.5f, 17.0f, kInf, -kInf,        kNaN};
    Effect effect;
    for (VstInt32 index = 0; index < 5; ++index) {
        for (float value : values) {
            effect.setParameter(index, value);
            EXPECT_TRUE(sameBits(effect.getParameter(index), value))
                << "parameter " << index << " = " << value;
        }
    }
}

// The parameter is an index that belongs to none of the five parameters.
class OutsideIndex : public testing::TestWithParam<VstInt32> {};

TEST_P(OutsideIndex, ChangesNothingAndWritesNoByte) {
    Effect effect;
    effect.setParameter(GetParam(), 0.9f);
    // Reading such an index gives 0.0, not the 0.9 just written.
    EXPECT_EQ(effect.getParameter(GetParam()), 0.0f);
    for (VstInt32 index = 0; index < 5; ++index) {
        // No parameter starts at 0.9, so finding it would mean the write landed on a real one.
        EXPECT_NE(effect.getParameter(index), 0.9f) << "parameter " << index;
    }
    for (VstInt32 opcode : {effGetParamName, effGetParamDisplay, effGetParamLabel}) {
        HostText text;
        effect.dispatch(opcode, GetParam(), 0, text.data());
        // Not even a terminating zero may be written, so the host's buffer keeps its former
        // content.
        EXPECT_TRUE(text.untouched()) << "opcode " << opcode << " wrote " << text.text();
    }
}

// 5 is the first index past the last parameter and -1 the nearest one below the first.
INSTANTIATE_TEST_SUITE_P(Indices, OutsideIndex, testing::Values(5, -1, 6, 1000, INT32_MIN),
                         [](const testing::TestParamInfo<VstInt32>& entry) {
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so a minus sign cannot go in as it is.
                             return "Index" + namePart(entry.param);
                         });

// The settings the engine must play for a set of stored values: one conversion for display and
// engine, and held-back values for whatever lies outside 0..1.
struct SoundCase {
    const char* name;
    // Set as parameters 0 to 4, in this order.
    float a, b, c, d, e;
    // What the engine is expected to receive after conversion; the reference click is made from
    // it.
    tw3::ClockSettings plays;
};

// Takes values already converted, not the host's 0..1 values, so the expected side does not depend
// on the conversion under test.
tw3::ClockSettings settings(int tempo, int countIndex, double tuple, bool triplet, double flavor) {
    tw3::ClockSettings s;
    s.tempo = tempo;
    s.countIndex = countIndex;
    s.tuple = tuple;
    s.triplet = triplet;
    s.flavor = flavor;
    return s;
}

void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << "values " << c.a << ", " << c.b << ", " << c.c << ", " << c.d << ", " << c.e;
}

class Sound : public testing::TestWithParam<SoundCase> {};

TEST_P(Sound, EnginePlaysTheConvertedSettings) {
    const SoundCase& c = GetParam();
    Effect effect;
    const float values[5] = {c.a, c.b, c.c, c.d, c.e};
    // All five are set before the first block, so the whole run uses them.
    for (VstInt32 index = 0; index < 5; ++index) effect.setParameter(index, values[index]);
    // About 2.7 seconds at 44100 Hz. At 240 bpm, where a beat takes 11025 frames, that is more
    // than ten beats.
    constexpr std::size_t kFrames = 120000;
    const std::vector<double> played = effect.renderDouble(kFrames);
    // A NaN would also fail the comparison below, but here it is reported as what it is.
    for (double sample : played) ASSERT_TRUE(std::isfinite(sample));
    EXPECT_EQ(played, referenceClick(c.plays, 44100.0, kFrames));
}

// Each row gives the stored values, then the settings they stand for. In "Middle", 0.5 gives tempo
// 140 and 0.5 * 32.99 = 16.5, so count 16. In "MixedOutliers", 1e30 clamps to tempo 240, -1e30 to
// count 0 and 1.0000001 to tuple 16, 0.3 switches the triplet on, and the NaN becomes flavor 0.5.
INSTANTIATE_TEST_SUITE_P(
    Settings, Sound,
    testing::Values(
        // The triplet feel switches on above D = 0.2513, the display only from 0.5025 on.
        SoundCase{"TripletBelowItsSwitch", 1.0f, 0.2f, 0.2f, 0.25f, 0.5f,
                  settings(240, 6, 3.0, false, 0.5)},
        SoundCase{"TripletJustAboveItsSwitch", 1.0f, 0.2f, 0.2f, 0.26f, 0.5f,
                  settings(240, 6, 3.0, true, 0.5)},
        SoundCase{"TripletHalf", 1.0f, 0.2f, 0.2f, 0.5f, 0.5f, settings(240, 6, 3.0, true, 0.5)},
        SoundCase{"TripletShown", 1.0f, 0.2f, 0.2f, 0.6f, 0.5f, settings(240, 6, 3.0, true, 0.5)},
        SoundCase{"Middle", 0.5f, 0.5f, 0.5f, 0.0f, 0.123456789f,
                  settings(140, 16, 8.0, false, static_cast<double>(0.123456789f))},
        SoundCase{"AllZero", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, settings(40, 0, 0.0, false, 0.0)},
        SoundCase{"AllOne", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, settings(240, 32, 16.0, true, 1.0)},
        // Outside 0..1: clamped; not a number: the value after construction.
        SoundCase{"OutsideRange", 5.0f, 2.0f, -1.0f, 9.0f, -3.0f,
                  settings(240, 32, 0.0, true, 0.0)},
        SoundCase{"Infinities", -kInf, kInf, kInf, -kInf, kInf, settings(40, 32, 16.0, false, 1.0)},
        SoundCase{"NotANumber", kNaN, kNaN, kNaN, kNaN, kNaN, settings(80, 6, 3.0, false, 0.5)},
        SoundCase{"MixedOutliers", 1e30f, -1e30f, 1.0000001f, 0.3f, kNaN,
                  settings(240, 0, 16.0, true, 0.5)}),
    CaseNames());

TEST(Parameters, ChangesTakeEffectAtTheNextBlockWithoutARestart) {
    // The same changes between blocks of the plug-in and of a direct engine run: the click track
    // runs on through each change, in the middle of whatever pulse is sounding.
    Effect effect;
    // Lives through the whole test, as the plug-in instance does, so both keep their position and
    // a restart on either side would break the equality.
    ReferenceEngine reference;
    // Changes add up: each one alters a single field, and the earlier ones stay in force.
    tw3::ClockSettings expected = initialSettings();
    constexpr std::size_t kBlock = 512;
    struct Change {
        VstInt32 index;
        float value;
    };
    // Tempo comes twice, first to the top of its range and at the end to the bottom, with the
    // other changes in between.
    const Change changes[] = {{0, 1.0f}, {1, 0.5f}, {4, 0.25f}, {2, 0.6f}, {3, 1.0f}, {0, 0.0f}};
    // Thirty blocks with the initial settings first, so that the first change meets a track
    // already running.
    EXPECT_EQ(effect.renderDouble(kBlock * 30, kBlock),
              reference.render(expected, 44100.0, kBlock * 30));
    for (const Change& change : changes) {
        effect.setParameter(change.index, change.value);
        // The converted values are written out by hand: count 0.5 gives 16 and tuple 0.6 gives 10.
        // Tempo is set only to 1.0 or 0.0 here, so one comparison picks 240 or 40.
        switch (change.index) {
            case 0: expected.tempo = change.value > 0.5f ? 240 : 40; break;
            case 1: expected.countIndex = 16; break;
            case 2: expected.tuple = 10.0; break;
            case 3: expected.triplet = true; break;
            default: expected.flavor = 0.25; break;
        }
        // The change must be in force from the first frame of the next block, or the two runs
        // differ.
        EXPECT_EQ(effect.renderDouble(kBlock * 60, kBlock),
                  reference.render(expected, 44100.0, kBlock * 60))
            << "after parameter " << change.index << " = " << change.value;
    }
}

TEST(Parameters, WritesFromAnotherThreadWhileRendering) {
    Effect effect;
    std::atomic<bool> done{false};
    // The thread uses effect and done by reference, so it has to be joined before either goes out
    // of scope.
    std::thread host([&] {
        float value = 0.0f;
        while (!done.load()) {
            for (VstInt32 index = 0; index < 5; ++index) effect.setParameter(index, value);
            // Climbs in steps of 0.01 to just past 1.5, then starts again at -0.5, so values
            // beyond both ends of 0..1 are written too.
            value = value > 1.5f ? -0.5f : value + 0.01f;
        }
    });
    std::vector<float> left(256), right(256);
    // Gathered in a flag instead of asserted in the loop: a failed ASSERT would return with the
    // thread still joinable, and destroying it then ends the program.
    bool finite = true;
    for (int block = 0; block < 2000 && finite; ++block) {
        float* outputs[2] = {left.data(), right.data()};
        // Called with no input buffers, which works only as long as the effect does not read its
        // inputs.
        effect->processReplacing(effect.get(), nullptr, outputs, 256);
        for (std::size_t i = 0; i < left.size(); ++i) {
            finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
        }
    }
    // The flag has to be set before join(), or the writing loop would not end and join() would
    // wait forever.
    done.store(true);
    host.join();
    // Which values a block sees depends on timing, so there is no reference to compare with;
    // finite output is what can be required.
    EXPECT_TRUE(finite);
}

}  // namespace
}  // namespace tw3::vsttest
