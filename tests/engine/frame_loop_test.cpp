#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/clock_engine.h"

namespace tw3 {
namespace {

struct LoopCase {
    const char* name;
    ClockSettings settings;
    double rate;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

// Settings that reach every branch of the loop: the silence before the first click (the noise
// alone), clicks near float rounding midpoints, pulse boundaries, open gates, the envelope's
// flush to zero on a long quiet bar, and count changes along the way.
const LoopCase kCases[] = {
    {"Defaults48k", {120, 4, 4.0, true, 0.5}, 48000.0},
    {"SlowestQuietest44k", {40, 0, 0.0, false, 1.0}, 44100.0},
    {"FastestDensest192k", {300, 32, 8.0, true, 0.0}, 192000.0},
    {"OddCountStraight96k", {90, 7, 2.0, false, 0.3}, 96000.0},
    {"SlowCountZero44k", {30, 0, 1.0, false, 1.0}, 44100.0},
};

// Renders `frames` frames in blocks of `block` through the given loop, and returns every sample
// of both channels followed by the final state's bytes.
template <typename Sample, typename Noise>
std::vector<unsigned char> render(FrameLoop loop, const LoopCase& c, uint32_t block,
                                  uint32_t frames) {
    ClockState state;
    std::memset(&state, 0, sizeof state);          // padding too, so that the bytes compare
    resetClockState(state, [] { return 12345; });  // the same seeds for both loops
    ClockSettings settings = c.settings;
    std::vector<Sample> left(block), right(block);
    std::vector<unsigned char> out;
    for (uint32_t done = 0, k = 0; done < frames; done += block, ++k) {
        if (k % 500 == 499) settings.countIndex = (settings.countIndex + 5) % 33;
        const BlockPlan plan = planBlock(state, settings, c.rate);
        if constexpr (std::is_same_v<Sample, float>) {
            renderClockBlockWith<Noise>(loop, state, plan, left.data(), right.data(), block);
        } else {
            renderClockBlockWith(loop, state, plan, left.data(), right.data(), block);
        }
        for (const auto* channel : {&left, &right}) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(channel->data());
            out.insert(out.end(), bytes, bytes + block * sizeof(Sample));
        }
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(&state);
    out.insert(out.end(), bytes, bytes + sizeof state);
    return out;
}

template <typename Sample, typename Noise>
void expectLoopsAgree(const LoopCase& c) {
    for (const uint32_t block : {1u, 37u, 512u}) {
        const uint32_t frames = block == 1 ? 60000 : 600000;
        EXPECT_TRUE((render<Sample, Noise>(FrameLoop::portable, c, block, frames) ==
                     render<Sample, Noise>(FrameLoop::rotatingDither, c, block, frames)))
            << c.name << ", blocks of " << block;
    }
}

class FrameLoops : public testing::TestWithParam<LoopCase> {};

TEST_P(FrameLoops, TheRotatingDitherLoopMatchesThePortableOneBitForBit) {
    if (!frameLoopRuns(FrameLoop::rotatingDither)) {
        GTEST_SKIP() << "this processor has no BMI2 rotations";
    }
    expectLoopsAgree<float, DoubleNoise>(GetParam());
    expectLoopsAgree<float, ExtendedNoise>(GetParam());
    expectLoopsAgree<double, DoubleNoise>(GetParam());
}

std::string caseName(const testing::TestParamInfo<LoopCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Settings, FrameLoops, testing::ValuesIn(kCases), caseName);

TEST(FrameLoopChoice, RendersWithTheRotatingLoopWhereverItRuns) {
    EXPECT_TRUE(frameLoopRuns(FrameLoop::portable));
    EXPECT_EQ(fastestFrameLoop(), frameLoopRuns(FrameLoop::rotatingDither)
                                      ? FrameLoop::rotatingDither
                                      : FrameLoop::portable);
}

}  // namespace
}  // namespace tw3
