// The plug-in run as hosts run it, against the engine rendering the same settings in the same
// blocks: bit for bit, at several rates, in blocks of 1 to 4096 frames, with the controls changing
// between blocks, across a deactivation and a new activation.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "lv2_harness/lv2_host.h"
#include "test_support/case_name.h"
#include "tests/lv2/render_cases.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

constexpr uint32_t kMaxBlock = 4096;
constexpr uint32_t kBlocks[] = {1, 2, 3, 64, kMaxBlock, 333, 1024, 7, 4095, 512, 1, 2048};

// Settings a host moves through, each held for a round of the blocks above.
const SettingsCase kSteps[] = {
    {"defaults", {120.0f, 4.0f, 4.0f, 0.0f, 0.5f}, settings(120, 4, 4.0, false, 0.5)},
    {"busy", {133.0f, 6.0f, 8.0f, 1.0f, 0.8f}, settings(133, 6, 8.0, true, double{0.8f})},
    {"lowest", {40.0f, 0.0f, 0.0f, 0.0f, 0.0f}, settings(40, 0, 0.0, false, 0.0)},
    {"highest", {240.0f, 32.0f, 16.0f, 1.0f, 1.0f}, settings(240, 32, 16.0, true, 1.0)},
    // Between the steps of integer controls: truncated; the triplet is on above 0.
    {"between", {97.9f, 15.7f, 2.5f, 0.4f, 0.123f}, settings(97, 15, 2.5, true, double{0.123f})},
};

struct RateCase {
    double rate;
    std::string name;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class Lv2Render : public ::testing::TestWithParam<RateCase> {};

TEST_P(Lv2Render, BlocksOfOneTo4096FramesAtChangingControlsMatchTheEngineBitForBit) {
    const double rate = GetParam().rate;
    Rig rig(rate, kMaxBlock);
    ReferenceClock reference(rate);
    seedResets(7);
    rig.activate();
    seedResets(7);
    reference.reset();
    StereoSamples played, expected;
    for (int round = 0; round < 3; ++round) {
        for (const SettingsCase& step : kSteps) {
            rig.setControls(step.ports);
            for (uint32_t frames : kBlocks) {
                rig.run(frames);
                played.append(rig.left(), rig.right(), frames);
                reference.render(step.expected, frames, expected);
            }
        }
    }
    EXPECT_TRUE(sameSamples(played, expected));
}

TEST_P(Lv2Render, ReactivationRestartsTheClockWithNewSeeds) {
    const double rate = GetParam().rate;
    const ClockSettings defaults = settings(120, 4, 4.0, false, 0.5);
    Rig rig(rate, kMaxBlock);
    StereoSamples first, second, expectedFirst, expectedSecond;
    ReferenceClock reference(rate);

    seedResets(11);
    rig.activate();
    seedResets(11);
    reference.reset();
    const ClockState firstSeeds = reference.clockState();
    for (int block = 0; block < 10; ++block) {
        rig.run(kMaxBlock);
        first.append(rig.left(), rig.right(), kMaxBlock);
        reference.render(defaults, kMaxBlock, expectedFirst);
    }
    rig.deactivate();

    seedResets(12);
    rig.activate();
    seedResets(12);
    reference.reset();
    EXPECT_NE(reference.clockState().ditherL, firstSeeds.ditherL);
    for (int block = 0; block < 10; ++block) {
        rig.run(kMaxBlock);
        second.append(rig.left(), rig.right(), kMaxBlock);
        reference.render(defaults, kMaxBlock, expectedSecond);
    }
    EXPECT_TRUE(sameSamples(first, expectedFirst));
    EXPECT_TRUE(sameSamples(second, expectedSecond));
    // The same bars again from the start, with other noise in the silence before the first click.
    EXPECT_NE(first.left, second.left);
}

INSTANTIATE_TEST_SUITE_P(SampleRates, Lv2Render,
                         ::testing::Values(RateCase{22050.0, "At22050Hz"},
                                           RateCase{44100.0, "At44100Hz"},
                                           RateCase{48000.0, "At48000Hz"},
                                           RateCase{96000.0, "At96000Hz"},
                                           RateCase{192000.0, "At192000Hz"}),
                         test::CaseNames());

// The clock plays by frames, not by calls: one frame per run (as lv2apply calls it), host-sized
// blocks and the largest block give the same samples.
TEST(Lv2RenderBlocks, TheSplitIntoBlocksDoesNotChangeTheSamples) {
    constexpr uint32_t kFrames =
        36 * kMaxBlock;  // three seconds at 48 kHz, whole blocks of each size
    const auto renderIn = [](uint32_t block) {
        Rig rig(48000.0, kMaxBlock);
        rig.setControls({150.0f, 9.0f, 8.0f, 1.0f, 0.7f});
        seedResets(3);
        rig.activate();
        StereoSamples out;
        for (uint32_t done = 0; done < kFrames; done += block) {
            rig.run(block);
            out.append(rig.left(), rig.right(), block);
        }
        return out;
    };
    const StereoSamples single = renderIn(1);
    EXPECT_TRUE(sameSamples(renderIn(256), single));
    EXPECT_TRUE(sameSamples(renderIn(kMaxBlock), single));
}

TEST(Lv2RenderBlocks, InputsAreNeverRead) {
    constexpr uint32_t kFrames = 2048;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> loud(kFrames, 1e30f), poisoned(kFrames, nan);
    Rig inPlace(44100.0, kFrames);
    Rig separate(44100.0, kFrames);
    separate.instance().connect(ports().inputLeft, loud.data());
    separate.instance().connect(ports().inputRight, poisoned.data());
    seedResets(5);
    inPlace.activate();
    seedResets(5);
    separate.activate();
    StereoSamples a, b;
    for (int block = 0; block < 40; ++block) {
        inPlace.run(kFrames);
        separate.run(kFrames);
        a.append(inPlace.left(), inPlace.right(), kFrames);
        b.append(separate.left(), separate.right(), kFrames);
    }
    EXPECT_TRUE(sameSamples(b, a));
    EXPECT_EQ(loud, std::vector<float>(kFrames, 1e30f));
}

TEST(Lv2RenderBlocks, AnEmptyRunWritesNothingAndTheClockStandsStill) {
    Rig rig(48000.0, 64);
    ReferenceClock reference(48000.0);
    seedResets(9);
    rig.activate();
    seedResets(9);
    reference.reset();
    StereoSamples played, expected;
    rig.run(64);
    played.append(rig.left(), rig.right(), 64);
    reference.render(settings(120, 4, 4.0, false, 0.5), 64, expected);
    const std::vector<float> before(rig.left(), rig.left() + 64);
    rig.run(0);
    EXPECT_EQ(std::vector<float>(rig.left(), rig.left() + 64), before);
    rig.run(64);
    played.append(rig.left(), rig.right(), 64);
    reference.render(settings(120, 4, 4.0, false, 0.5), 64, expected);
    EXPECT_TRUE(sameSamples(played, expected));
}

}  // namespace
}  // namespace tw3::lv2test
