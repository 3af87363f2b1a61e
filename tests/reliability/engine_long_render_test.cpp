// Hours of audio straight through the engine at the extremes of the settings (see
// long_render_cases.h). After hours no sample and no state value may have left the finite numbers,
// and the pulse grid must still be exact: every pulse lasts floor(period) + 1 frames, so the
// boundaries seen equal the frame count divided by that length, with the remainder in the pulse
// counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/clock_engine.h"
#include "reliability/long_render_cases.h"
#include "reliability/pulse_grid_check.h"
#include "reliability/sample_checks.h"

namespace {

using tw3::reliability::firstBadSample;
using tw3::reliability::LongRenderCase;

bool stateIsFinite(const tw3::ClockState& s) {
    bool finite = std::isfinite(s.phase) && std::isfinite(s.sampleCount) &&
                  std::isfinite(s.envelope) && std::isfinite(s.tone) && std::isfinite(s.swing);
    for (int i = 0; i < tw3::kTableSize; ++i) {
        finite = finite && std::isfinite(s.accent[i]) && std::isfinite(s.onset[i]);
    }
    return finite;
}

// Blocks shorter than the shortest pulse of the table, so that one block holds at most one
// boundary and a boundary shows as a pulse counter that did not advance by the block's length.
constexpr uint32_t kBlock = 1024;

class EngineLongRender : public testing::TestWithParam<LongRenderCase> {};

TEST_P(EngineLongRender, StaysFiniteAndOnTheGrid) {
    const LongRenderCase& c = GetParam();
    const uint64_t totalFrames = c.frames();
    tw3::ClockState state;
    tw3::resetClockState(state);
    std::vector<float> left(kBlock), right(kBlock);

    const tw3::ClockSettings settings = c.settings();
    const double pulseFrames =
        std::floor(tw3::planBlock(state, settings, c.sampleRate).period) + 1.0;
    ASSERT_GT(pulseFrames, static_cast<double>(kBlock));

    uint64_t boundaries = 0;
    uint64_t rendered = 0;
    while (rendered < totalFrames) {
        const auto frames =
            static_cast<uint32_t>(std::min<uint64_t>(kBlock, totalFrames - rendered));
        const double before = state.sampleCount;
        const tw3::BlockPlan plan = tw3::planBlock(state, settings, c.sampleRate);
        tw3::renderClockBlock(state, plan, left.data(), right.data(), frames);
        if (state.sampleCount != before + frames) ++boundaries;

        const auto badLeft = firstBadSample(left.data(), frames);
        const auto badRight = firstBadSample(right.data(), frames);
        if (badLeft || badRight || !stateIsFinite(state)) {
            FAIL() << "bad sample or state after " << rendered << " frames, sample "
                   << (badLeft ? left[*badLeft] : right[badRight.value_or(0)]);
        }
        rendered += frames;
    }

    tw3::reliability::expectOnThePulseGrid(state, boundaries, totalFrames, pulseFrames);
    const uint64_t count = static_cast<uint64_t>(state.countMap[settings.countIndex]);
    const uint64_t expectedPulse = count == 0 ? 1 : (boundaries - 1) % count + 1;
    EXPECT_EQ(static_cast<uint64_t>(state.pulse), expectedPulse);
    EXPECT_NE(std::fpclassify(state.envelope), FP_SUBNORMAL) << state.envelope;
}

// A decay multiplies the envelope by just under 1 on every frame; below the smallest normal
// double the product rounds back onto the same subnormal, which would hold every later frame on
// the processor's slow path. A long silence must decay into exact silence instead. Every bar in
// range sounds on every pulse, so the silence after the first click is the plan's gate shut.
TEST(EnvelopeDecay, LongSilenceEndsInExactZeroNotOnASubnormal) {
    const tw3::ClockSettings slowBar{40, 0, 0.0, false, 1.0};
    for (double rate : {44100.0, 192000.0}) {
        tw3::ClockState state;
        tw3::resetClockState(state);
        std::vector<double> left(kBlock), right(kBlock);
        bool everSubnormal = false;
        // Twelve seconds of pulse 0 with its click, then pulse 1 with its gate shut.
        const auto frames = static_cast<uint64_t>(rate * 90.0);
        for (uint64_t done = 0; done < frames; done += kBlock) {
            tw3::BlockPlan plan = tw3::planBlock(state, slowBar, rate);
            if (state.pulse != 0) plan.gate = 0.0;
            tw3::renderClockBlock(state, plan, left.data(), right.data(), kBlock);
            everSubnormal = everSubnormal || std::fpclassify(state.envelope) == FP_SUBNORMAL;
        }
        EXPECT_FALSE(everSubnormal) << rate << " Hz";
        EXPECT_EQ(state.envelope, 0.0) << rate << " Hz";
        EXPECT_EQ(state.pulse, 1) << rate << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, EngineLongRender,
                         testing::ValuesIn(tw3::reliability::kLongRenderCases),
                         tw3::reliability::LongRenderCaseName());

}  // namespace
