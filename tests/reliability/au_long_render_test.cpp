// Hours of audio through the Audio Unit at the extremes of the settings (long_render_cases.h),
// in its single precision with 80-bit noise: every slice must equal, bit for bit, the engine run
// directly beside it from the same dither seeds under the same denormal flushing, and the
// engine's pulse grid must still be exact at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ScopedDenormalFlush.h"
#include "engine/clock_engine.h"
#include "reliability/long_render_cases.h"
#include "reliability/pulse_grid_check.h"
#include "reliability/sample_checks.h"
#include "tests/reliability/au_rig.h"

namespace {

using tw3::reliability::AuRig;
using tw3::reliability::firstBadSample;
using tw3::reliability::LongRenderCase;

constexpr UInt32 kSlice = 1024;  // shorter than the shortest pulse of the table
constexpr unsigned kSeed = 77;

class AuLongRender : public testing::TestWithParam<LongRenderCase> {};

TEST_P(AuLongRender, MatchesTheEngineBitForBitAndStaysOnTheGrid) {
    const LongRenderCase& c = GetParam();
    AuRig rig(c.sampleRate, kSeed);
    ASSERT_EQ(rig.unit.SetParameters(tw3::naturalValuesOf(c.settings())), noErr);

    tw3::ClockState reference;
    std::srand(kSeed);
    tw3::resetClockState(reference);
    const tw3::ClockSettings settings = c.settings();
    const double pulseFrames =
        std::floor(tw3::planBlock(reference, settings, c.sampleRate).period) + 1.0;
    ASSERT_GT(pulseFrames, static_cast<double>(kSlice));

    HostBuffers out(2, kSlice);
    std::vector<float> expectedLeft(kSlice), expectedRight(kSlice);
    const uint64_t totalFrames = c.frames();
    uint64_t rendered = 0;
    uint64_t boundaries = 0;
    while (rendered < totalFrames) {
        const auto frames = static_cast<UInt32>(std::min<uint64_t>(kSlice, totalFrames - rendered));
        ASSERT_EQ(rig.render(out, frames), noErr);
        const double before = reference.sampleCount;
        {
            const ScopedDenormalFlush flush;
            const tw3::BlockPlan plan = tw3::planBlock(reference, settings, c.sampleRate);
            tw3::renderClockBlock<tw3::ExtendedNoise>(reference, plan, expectedLeft.data(),
                                                      expectedRight.data(), frames);
        }
        if (reference.sampleCount != before + frames) ++boundaries;
        const std::size_t bytes = frames * sizeof(float);
        if (std::memcmp(out.Channel(0), expectedLeft.data(), bytes) != 0 ||
            std::memcmp(out.Channel(1), expectedRight.data(), bytes) != 0) {
            FAIL() << "the unit left the engine's click after " << rendered << " frames";
        }
        if (firstBadSample(out.Channel(0), frames) || firstBadSample(out.Channel(1), frames)) {
            FAIL() << "bad sample after " << rendered << " frames";
        }
        rendered += frames;
    }
    tw3::reliability::expectOnThePulseGrid(reference, boundaries, totalFrames, pulseFrames);
}

INSTANTIATE_TEST_SUITE_P(Extremes, AuLongRender,
                         testing::ValuesIn(tw3::reliability::kFrontEndLongRenderCases),
                         tw3::reliability::LongRenderCaseName());

}  // namespace
