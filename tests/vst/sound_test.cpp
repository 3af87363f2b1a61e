// What the process calls write: the click track of the engine at the converted settings, in both
// precisions, on one running state, and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/block_plan.h"
#include "engine/click_voice.h"
#include "engine/clock_limits.h"
#include "engine/parameters.h"
#include "test_host.h"
#include "test_support/case_name.h"

namespace tw3::vsttest {
namespace {

using test::namePart;

// A single-precision sample carries the click rounded to float; where the click rounds to 0 the
// channel's own noise remains, far below any audible level. A click within the noise's reach of
// a rounding midpoint may land one step away.
bool floatCarriesClick(float out, double click) {
    // The comparison with 0 is made after rounding, so a click such as 1e-50, not 0 as a double,
    // still takes the noise branch.
    const auto rounded = static_cast<float>(click);
    if (rounded == 0.0f) return std::fabs(static_cast<double>(out)) <= 3.52e-16;
    // The neighbours are one float step up and one down, since nextafter moves towards 2 and -2,
    // outside the range of a click. For 0.5 the step is 2^-24 up but only 2^-25 down. A NaN in
    // `out` equals none of the three and is refused.
    return out == rounded || out == std::nextafter(rounded, 2.0f) ||
           out == std::nextafter(rounded, -2.0f);
}

TEST(Sound, InitialSettingsPlayEightyBpmSixPulsesTupleThree) {
    // The engine at 80 bpm, tuple 3: a period of 44100 frames; after the first pulse every pulse
    // lasts floor(period) + 1 frames.
    tw3::ClockState state;
    tw3::resetClockState(state);
    // The plan only holds the derived period and pulse count; the running position stays in
    // `state`, which the loop below advances one frame at a time.
    const tw3::BlockPlan plan = tw3::planBlock(state, initialSettings(), 44100.0);
    ASSERT_EQ(plan.period, 44100.0);
    ASSERT_EQ(plan.count, 6);
    std::vector<std::size_t> boundaries;
    std::vector<double> expected;
    // 7 * 44101 is 308707 frames, so the last frame rendered is 308706, the seventh boundary. A
    // shorter loop would miss it.
    for (std::size_t frame = 0; frame < 7 * 44101; ++frame) {
        // nextClickSample moves the pulse on, so the value before the call has to be kept. A
        // change in either direction marks a boundary, which also catches the return to the first
        // pulse of a bar.
        const int32_t pulse = state.pulse;
        expected.push_back(tw3::nextClickSample(state, plan));
        if (state.pulse != pulse) boundaries.push_back(frame);
    }
    // The first entry is 44100 and each later one adds 44101: 44100 + 44101 = 88201, and after six
    // such steps 308706.
    const std::vector<std::size_t> expectedBoundaries = {44100,  88201,  132302, 176403,
                                                         220504, 264605, 308706};
    ASSERT_EQ(boundaries, expectedBoundaries);

    // The new instance plays exactly that track, in any block size.
    for (VstInt32 blockSize : {512, 64, 4097}) {
        // A fresh instance for each block size starts at frame 0; a reused one would carry its
        // track on and no longer line up with `expected`. The doubles are compared exactly, with
        // no tolerance.
        Effect effect;
        EXPECT_EQ(effect.renderDouble(expected.size(), blockSize), expected) << blockSize;
    }
}

TEST(Sound, NeighbouringSettingsWouldSoundDifferent) {
    // The comparison above tells settings apart: each neighbour of the initial settings gives
    // other samples within the first bar.
    Effect effect;
    // 264606 frames reach just past the sixth boundary at frame 264605, so a setting whose effect
    // shows only at the end of the bar still has room to differ.
    constexpr std::size_t kFrames = 6 * 44101;
    const std::vector<double> played = effect.renderDouble(kFrames);
    // Five copies with one field changed in each, so a neighbour that sounds the same points to
    // the one setting that had no effect.
    std::vector<tw3::ClockSettings> neighbours(5, initialSettings());
    neighbours[0].tempo = 81;
    neighbours[1].countIndex = 5;
    neighbours[2].tuple = 4.0;
    neighbours[3].triplet = true;
    neighbours[4].flavor = 0.5000001;
    for (const tw3::ClockSettings& settings : neighbours) {
        // One differing sample anywhere in the window is enough, since whole vectors of exact
        // doubles are compared.
        EXPECT_NE(played, referenceClick(settings, 44100.0, kFrames));
    }
}

TEST(Sound, InputsAreNeverRead) {
    constexpr std::size_t kFrames = 2048;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both fillings would show in the output if they were read: 1e300 swamps any click, and NaN
    // survives every addition and multiplication, even one by 0.
    std::vector<double> loud(kFrames, 1e300), poisoned(kFrames, nan);
    double* inputs[2] = {loud.data(), poisoned.data()};
    std::vector<double> left(kFrames), right(kFrames);
    double* outputs[2] = {left.data(), right.data()};
    Effect effect;
    // Each of the 20 calls overwrites the same output buffers, so afterwards they hold only the
    // last block, frames 38912 to 40959.
    for (std::size_t done = 0; done < 20 * kFrames; done += kFrames) {
        effect->processDoubleReplacing(effect.get(), inputs, outputs, kFrames);
    }
    Effect silentInputs;
    const std::vector<double> silent = silentInputs.renderDouble(20 * kFrames, kFrames);
    // Only the tail of the second instance's track matches what is left in the buffers. NaN is not
    // equal to itself, so a leaked NaN fails here too.
    EXPECT_EQ(left, std::vector<double>(silent.end() - kFrames, silent.end()));
    // The two inputs differ, so a leak from just one of them would also make the channels unequal.
    EXPECT_EQ(right, left);
}

TEST(Sound, InPlaceProcessingReplacesTheInput) {
    // Hosts may hand the same buffers in and out: the output replaces the signal entirely.
    constexpr std::size_t kFrames = 44100;
    // 0.75 lies far outside the 3.52e-16 allowed where the click rounds to 0, so any input left
    // standing in a silent frame is noticed. The opposite signs keep the two channels distinct.
    std::vector<float> left(kFrames, 0.75f), right(kFrames, -0.75f);
    float* buffers[2] = {left.data(), right.data()};
    Effect effect;
    effect->processReplacing(effect.get(), buffers, buffers, kFrames);
    const std::vector<double> click = referenceClick(initialSettings(), 44100.0, kFrames, kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(floatCarriesClick(left[i], click[i])) << i << ": " << left[i];
        ASSERT_TRUE(floatCarriesClick(right[i], click[i])) << i << ": " << right[i];
    }
}

// Whether `mixed` is what adding a single-precision click sample to `held` gives: the click
// rounded to float or one step either side of it. Where the click rounds to 0 only the noise is
// left, far below a step of held audio at a quarter of full scale: the audio comes back as it was.
bool mixCarriesClick(float mixed, float held, double click) {
    const auto rounded = static_cast<float>(click);
    const float candidates[] = {rounded, std::nextafter(rounded, 2.0f),
                                std::nextafter(rounded, -2.0f)};
    for (const float c : candidates) {
        // The sum is rounded in float like any single-precision mix. With 0.25 held and a click of
        // 1e-9 it gives 0.25 again, because the next float is about 3e-8 away, so the mix has to
        // equal what was held.
        if (mixed == held + c) return true;
    }
    return rounded == 0.0f && mixed == held;
}

TEST(Sound, AccumulatingCallAddsTheClickToWhatTheHostsBuffersHold) {
    // An older host mixes into its own buffers, in place, through the accumulating call: the
    // audio they held stays, the click is added to it, in blocks shorter and longer than any
    // chunk the plug-in works in, and the replacing call then carries the same track on.
    constexpr std::size_t kFrames = 2 * 44101;
    const VstInt32 blocks[] = {1000, 4097, 1, 256, 20000};
    std::vector<float> held(kFrames), left(kFrames), right(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The values run from 0.25 to 0.25 + 63/1024, about 0.3115, and are exact in float. They
        // vary from frame to frame so that audio moved to another frame would show, and the right
        // channel holds the negative.
        held[i] = 0.25f + static_cast<float>(i % 64) / 1024.0f;
        left[i] = held[i];
        right[i] = -held[i];
    }
    Effect effect;
    std::size_t done = 0;
    for (std::size_t b = 0; done < kFrames; ++b) {
        // The list of sizes repeats and the last block is cut to what is left. Three rounds take
        // 76062 of the 88202 frames, and in the fourth the block of 20000 shrinks to 6786.
        const auto frames = static_cast<VstInt32>(std::min<std::size_t>(
            static_cast<std::size_t>(blocks[b % std::size(blocks)]), kFrames - done));
        // Both pointers move on by `done` and serve as input and output at once, so each block
        // mixes into the held audio at its own place in the track.
        float* buffers[2] = {left.data() + done, right.data() + done};
        effect.accumulate(buffers, frames, buffers);
        done += static_cast<std::size_t>(frames);
    }
    // The extra 44100 frames cover the replacing call further down, which goes on from frame 88202
    // of the same reference.
    const std::vector<double> click = referenceClick(initialSettings(), 44100.0, kFrames + 44100);
    std::size_t sounding = 0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(mixCarriesClick(left[i], held[i], click[i])) << i << ": " << left[i];
        ASSERT_TRUE(mixCarriesClick(right[i], -held[i], click[i])) << i << ": " << right[i];
        // Counts the frames the click really changed. Without a minimum, a reference that is
        // silent throughout would let every comparison above pass on unchanged audio.
        if (left[i] != held[i]) ++sounding;
    }
    EXPECT_GT(sounding, 1000u) << "the first click lies within the buffer";

    std::vector<float> nextLeft, nextRight;
    effect.renderFloat(44100, 512, nextLeft, nextRight);
    for (std::size_t i = 0; i < nextLeft.size(); ++i) {
        ASSERT_TRUE(floatCarriesClick(nextLeft[i], click[kFrames + i])) << kFrames + i;
    }
}

class EmptyBlock : public testing::TestWithParam<VstInt32> {};

TEST_P(EmptyBlock, WritesNothingAndLeavesTheClockWhereItIs) {
    constexpr float kFloatMark = 12345.0f;
    constexpr double kDoubleMark = -6789.0;
    std::vector<float> fl(64, kFloatMark), fr(64, kFloatMark);
    std::vector<double> dl(64, kDoubleMark), dr(64, kDoubleMark);
    float* floats[2] = {fl.data(), fr.data()};
    double* doubles[2] = {dl.data(), dr.data()};
    Effect effect;
    ReferenceEngine reference;
    // The instance and the reference first advance by the same 1000 frames, so the empty calls
    // meet a running clock and a reset to the start could be told from no change.
    EXPECT_EQ(effect.renderDouble(1000), reference.render(initialSettings(), 44100.0, 1000));
    effect->processReplacing(effect.get(), nullptr, floats, GetParam());
    effect->processDoubleReplacing(effect.get(), nullptr, doubles, GetParam());
    EXPECT_EQ(fl, std::vector<float>(64, kFloatMark));
    EXPECT_EQ(fr, std::vector<float>(64, kFloatMark));
    EXPECT_EQ(dl, std::vector<double>(64, kDoubleMark));
    EXPECT_EQ(dr, std::vector<double>(64, kDoubleMark));
    // The next 50000 frames continue from frame 1000 and run past the pulse boundary at 44100,
    // where a shifted clock would move the click.
    EXPECT_EQ(effect.renderDouble(50000), reference.render(initialSettings(), 44100.0, 50000));
}

// The negative counts matter because -1 turned into an unsigned size is enormous, and INT_MIN has
// no positive counterpart in an int.
INSTANTIATE_TEST_SUITE_P(FrameCounts, EmptyBlock, testing::Values(0, -1, -512, INT_MIN),
                         [](const testing::TestParamInfo<VstInt32>& entry) {
                             return "Frames" + namePart(entry.param);
                         });

TEST(Sound, WritesExactlyTheBlocksFrames) {
    constexpr float kMark = 12345.0f;
    std::vector<float> fl(1000, kMark), fr(1000, kMark);
    std::vector<double> dl(1000, -1.0), dr(1000, -1.0);
    float* floats[2] = {fl.data(), fr.data()};
    double* doubles[2] = {dl.data(), dr.data()};
    Effect effect;
    // The two lengths differ by one, so each precision is judged by its own count. The double call
    // starts where the float call stopped.
    effect->processReplacing(effect.get(), nullptr, floats, 300);
    effect->processDoubleReplacing(effect.get(), nullptr, doubles, 301);
    for (std::size_t i = 0; i < 1000; ++i) {
        // This checks both sides at once: below frame 300 the mark must be gone, from 300 on it
        // must still stand. It relies on no sample ever having the value of the mark.
        EXPECT_EQ(fl[i] == kMark, i >= 300) << i;
        EXPECT_EQ(fr[i] == kMark, i >= 300) << i;
        EXPECT_EQ(dl[i] == -1.0, i >= 301) << i;
        EXPECT_EQ(dr[i] == -1.0, i >= 301) << i;
    }
}

TEST(Sound, FloatAndDoubleCallsContinueOneClickTrack) {
    // The list has ten entries, an even number, so a size keeps its precision in every round: 512
    // is played in float, 100 in double. Adding or removing one entry makes them swap from round
    // to round.
    const VstInt32 blocks[] = {512, 100, 4096, 1, 777, 2048, 64, 30000, 513, 20000};
    constexpr std::size_t kTotal = 200000;
    const std::vector<double> click = referenceClick(initialSettings(), 44100.0, kTotal);
    Effect effect;
    std::size_t done = 0;
    bool useDouble = false;
    while (done < kTotal) {
        for (VstInt32 block : blocks) {
            // The last block is cut to the frames left. Three rounds take 174333 of 200000 frames,
            // and in the fourth the block of 30000 shrinks to 18069.
            const auto frames =
                std::min<std::size_t>(static_cast<std::size_t>(block), kTotal - done);
            // The end can fall in the middle of the list; leaving here keeps the remaining sizes
            // from asking for a render of 0 frames.
            if (frames == 0) break;
            if (useDouble) {
                const std::vector<double> played = effect.renderDouble(frames, block);
                ASSERT_EQ(played,
                          std::vector<double>(click.begin() + static_cast<long>(done),
                                              click.begin() + static_cast<long>(done + frames)))
                    << "double block at frame " << done;
            } else {
                std::vector<float> left, right;
                effect.renderFloat(frames, block, left, right);
                for (std::size_t i = 0; i < frames; ++i) {
                    ASSERT_TRUE(floatCarriesClick(left[i], click[done + i])) << done + i;
                    ASSERT_TRUE(floatCarriesClick(right[i], click[done + i])) << done + i;
                }
            }
            done += frames;
            useDouble = !useDouble;
        }
    }
}

TEST(Sound, SingleChannelsDifferOnlyInTheirNoiseWhileTheClickIsSilent) {
    constexpr std::size_t kFrames = 100000;
    const std::vector<double> click = referenceClick(initialSettings(), 44100.0, kFrames);
    Effect effect;
    std::vector<float> left, right;
    effect.renderFloat(kFrames, 512, left, right);
    std::size_t silent = 0, differing = 0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The click is rounded before the test, because a tiny double that vanishes in float also
        // leaves the noise alone in the output.
        if (static_cast<float>(click[i]) == 0.0f) {
            ++silent;
            if (left[i] != right[i]) ++differing;
            EXPECT_NE(left[i], 0.0f) << "noise alone at frame " << i;
        }
    }
    ASSERT_GT(silent, 0u) << "the track starts with silence until the first click";
    // Two separate generators may give equal values now and then, so only more than half of the
    // silent frames have to differ.
    EXPECT_GT(differing, silent / 2) << "each channel has its own generator";
}

// One rate as the host sends it, a float like the dispatcher's last argument, and the rate in
// double at which the reference must give the same track.
struct RateCase {
    float hostRate;
    double engineRate;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of RateCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << "host rate " << c.hostRate; }

class SampleRate : public testing::TestWithParam<RateCase> {};

TEST_P(SampleRate, EngineRunsAtAUsableRate) {
    Effect effect;
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, GetParam().hostRate);
    constexpr std::size_t kFrames = 60000;
    const std::vector<double> played = effect.renderDouble(kFrames);
    for (double sample : played) ASSERT_TRUE(std::isfinite(sample));
    // The exact comparison shows which rate the engine took, since the reference is rendered at
    // the expected one.
    EXPECT_EQ(played, referenceClick(initialSettings(), GetParam().engineRate, kFrames));
    std::vector<float> left, right;
    effect.renderFloat(kFrames, 512, left, right);
    for (std::size_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    }
}

// For the unusable rates the expected value comes from usableSampleRate itself, so these cases pin
// that the plug-in agrees with that function, not which rate it picks. 1e12f is really
// 999999995904, so that case also needs both values to end at the same limit.
INSTANTIATE_TEST_SUITE_P(
    Rates, SampleRate,
    testing::Values(RateCase{48000.0f, 48000.0}, RateCase{96000.0f, 96000.0},
                    RateCase{22050.0f, 22050.0}, RateCase{44100.0f, 44100.0},
                    RateCase{0.0f, tw3::usableSampleRate(0.0)},
                    RateCase{-44100.0f, tw3::usableSampleRate(-44100.0)},
                    RateCase{5.0f, tw3::usableSampleRate(5.0)},
                    RateCase{1e12f, tw3::usableSampleRate(1e12)},
                    RateCase{std::numeric_limits<float>::infinity(),
                             tw3::usableSampleRate(std::numeric_limits<double>::infinity())},
                    RateCase{std::numeric_limits<float>::quiet_NaN(),
                             tw3::usableSampleRate(std::numeric_limits<double>::quiet_NaN())}),
    [](const testing::TestParamInfo<RateCase>& entry) {
        return "Host" + namePart(entry.param.hostRate);
    });

TEST(Sound, SuspendResumeRateAndBlockSizeLeaveTheTrackRunning) {
    Effect effect;
    ReferenceEngine reference;
    // 20000 frames end inside the first pulse, before 44100, so the calls that follow meet a clock
    // in mid-pulse.
    EXPECT_EQ(effect.renderDouble(20000), reference.render(initialSettings(), 44100.0, 20000));
    // Value 0 suspends the plug-in and 1 resumes it. The block size and the rate are changed in
    // between, as hosts do.
    effect.dispatch(effMainsChanged, 0, 0);
    effect.dispatch(effSetBlockSize, 0, 256);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatch(effMainsChanged, 0, 1);
    effect.dispatch(effStartProcess);
    // The reference keeps its state and only gets the new rate, so the plug-in must carry its
    // position over instead of starting again.
    EXPECT_EQ(effect.renderDouble(40000, 256),
              reference.render(initialSettings(), 48000.0, 40000, 256));
    effect.dispatch(effStopProcess);
    effect.dispatch(effMainsChanged, 0, 0);
    // This time nothing is changed between suspend and resume, so the switch alone is shown to
    // leave the track running.
    effect.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(effect.renderDouble(40000), reference.render(initialSettings(), 48000.0, 40000));
}

TEST(Sound, MissingOutputBuffersAreSkipped) {
    Effect effect;
    std::vector<float> left(64);
    float* oneChannel[2] = {left.data(), nullptr};
    effect->processReplacing(effect.get(), nullptr, nullptr, 64);
    // One missing channel is enough to skip the whole block: the clock must not move even though
    // the left buffer could be written.
    effect->processReplacing(effect.get(), nullptr, oneChannel, 64);
    effect->processDoubleReplacing(effect.get(), nullptr, nullptr, 64);
    // Nothing was rendered: the track still starts at its first frame.
    EXPECT_EQ(effect.renderDouble(30000), referenceClick(initialSettings(), 44100.0, 30000));
}

}  // namespace
}  // namespace tw3::vsttest
