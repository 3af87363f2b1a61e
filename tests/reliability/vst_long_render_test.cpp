// Hours of audio through the VST plug-in at the extremes of the settings (long_render_cases.h),
// in double precision, which carries no noise: every block must equal, bit for bit, the engine
// run directly beside it, and the engine's pulse grid must still be exact at the end. Together
// they show that the plug-in's clock neither drifts nor leaves the finite numbers after hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/clock_engine.h"
#include "reliability/long_render_cases.h"
#include "reliability/pulse_grid_check.h"
#include "reliability/sample_checks.h"
#include "vst_harness/instance.h"

namespace {

using tw3::reliability::firstBadSample;
using tw3::reliability::LongRenderCase;
using tw3::vsthost::RequiredInstance;

constexpr VstInt32 kBlock = 1024;  // shorter than the shortest pulse of the table

// The normalised values that select the case's settings in the plug-in.
struct Normalised {
    float tempo, count, tuple, triplet, flavor;
};

Normalised normalisedFor(const LongRenderCase& c) {
    // 40 + trunc(A * 200.99), trunc(B * 32.99), trunc(C * 16.99), D * 1.99 > 0.5, E.
    return {c.tempo == 240 ? 1.0f : 0.0f, c.countIndex == 32 ? 1.0f : 0.0f,
            c.tuple == 16.0 ? 1.0f : 0.0f, c.triplet ? 1.0f : 0.0f, static_cast<float>(c.flavor)};
}

class VstLongRender : public testing::TestWithParam<LongRenderCase> {};

TEST_P(VstLongRender, MatchesTheEngineBitForBitAndStaysOnTheGrid) {
    const LongRenderCase& c = GetParam();
    const Normalised n = normalisedFor(c);
    RequiredInstance vst;
    vst.start(static_cast<float>(c.sampleRate), kBlock);
    const float values[5] = {n.tempo, n.count, n.tuple, n.triplet, n.flavor};
    for (VstInt32 i = 0; i < 5; ++i) vst.setParameter(i, values[i]);

    tw3::ClockState reference;
    tw3::resetClockState(reference);
    const tw3::ClockSettings settings = c.settings();
    const double pulseFrames =
        std::floor(tw3::planBlock(reference, settings, c.sampleRate).period) + 1.0;
    ASSERT_GT(pulseFrames, static_cast<double>(kBlock));

    std::vector<double> left(kBlock), right(kBlock), expectedLeft(kBlock), expectedRight(kBlock);
    const uint64_t totalFrames = c.frames();
    uint64_t rendered = 0;
    uint64_t boundaries = 0;
    while (rendered < totalFrames) {
        const auto frames =
            static_cast<VstInt32>(std::min<uint64_t>(kBlock, totalFrames - rendered));
        double* outputs[2] = {left.data(), right.data()};
        vst.process(outputs, frames);

        const double before = reference.sampleCount;
        const tw3::BlockPlan plan = tw3::planBlock(reference, settings, c.sampleRate);
        tw3::renderClockBlock(reference, plan, expectedLeft.data(), expectedRight.data(),
                              static_cast<uint32_t>(frames));
        if (reference.sampleCount != before + frames) ++boundaries;

        const auto bytes = static_cast<std::size_t>(frames) * sizeof(double);
        if (std::memcmp(left.data(), expectedLeft.data(), bytes) != 0 ||
            std::memcmp(right.data(), expectedRight.data(), bytes) != 0) {
            FAIL() << "the plug-in left the engine's click after " << rendered << " frames";
        }
        if (firstBadSample(left.data(), static_cast<std::size_t>(frames))) {
            FAIL() << "bad sample after " << rendered << " frames";
        }
        rendered += static_cast<uint64_t>(frames);
    }
    tw3::reliability::expectOnThePulseGrid(reference, boundaries, totalFrames, pulseFrames);
}

INSTANTIATE_TEST_SUITE_P(Extremes, VstLongRender,
                         testing::ValuesIn(tw3::reliability::kFrontEndLongRenderCases),
                         tw3::reliability::LongRenderCaseName());

}  // namespace
