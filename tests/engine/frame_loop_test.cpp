#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>
#include <type_traits>
#include <vector>

#include "engine/click_voice.h"
#include "engine/clock_engine.h"
#include "test_support/case_name.h"
#include "xorshift_inverse.h"

namespace tw3 {
namespace {

struct LoopCase {
    const char* name;
    ClockSettings settings;
    double rate;
    bool lateInAQuietBar = false;  // start past the first pulse's gate, the envelope at 1e-300
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    const ClockSettings& s = c.settings;
    *os << c.name << ": tempo " << s.tempo << ", count index " << s.countIndex << ", tuple "
        << s.tuple << ", triplet " << s.triplet << ", flavor " << s.flavor << ", " << c.rate
        << " Hz" << (c.lateInAQuietBar ? ", late in a quiet bar" : "");
}

const LoopCase kDefaults = {
    .name = "Defaults48k", .settings = {120, 4, 4.0, true, 0.5}, .rate = 48000.0};

const LoopCase kLateInAQuietBar = {.name = "FlushLateInAQuietBar",
                                   .settings = {40, 0, 0.0, false, 1.0},
                                   .rate = 44100.0,
                                   .lateInAQuietBar = true};

// Settings that reach every branch of the loop: the silence before the first click (the noise
// alone), clicks near float rounding midpoints, pulse boundaries, open gates, quiet stretches,
// the envelope's flush to zero late in a quiet bar, and count changes along the way.
const LoopCase kCases[] = {
    kDefaults,
    {.name = "SlowestQuietest44k", .settings = {40, 0, 0.0, false, 1.0}, .rate = 44100.0},
    {.name = "FastestDensest192k", .settings = {240, 32, 16.0, true, 0.0}, .rate = 192000.0},
    {.name = "OddCountStraight96k", .settings = {90, 7, 2.0, false, 0.3}, .rate = 96000.0},
    {.name = "SwungCount19At44k", .settings = {200, 19, 3.0, true, 0.7}, .rate = 44100.0},
    kLateInAQuietBar,
};

ClockState startState(const LoopCase& c) {
    ClockState state;
    std::memset(&state, 0, sizeof state);  // padding too, so that the bytes compare
    resetClockState(state, [] { return 12345; });
    if (c.lateInAQuietBar) {  // a pulse of 529200 frames, its gate shut after 1252
        state.pulse = 1;
        state.sampleCount = 20000.0;
        state.envelope = 1e-300;
    }
    return state;
}

// The block's frames one at a time, as the voice defines them: each frame's clock, envelope and
// phase, its click, the generators' step, then the output stage's full test.
template <typename Sample, typename Noise>
void renderFrameByFrame(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                        uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        const double click = nextClickSample(state, plan);
        advanceDither(state);
        if constexpr (std::is_same_v<Sample, double>) {
            left[i] = click;
            right[i] = click;
        } else {
            const float rounded = static_cast<float>(click);
            if (noiseCannotMoveRounding(click)) {
                left[i] = rounded;
                right[i] = rounded;
            } else {
                const double scale = noiseScale(rounded);
                left[i] = ditheredSample(Noise{}, click, scale, state.ditherL);
                right[i] = ditheredSample(Noise{}, click, scale, state.ditherR);
            }
        }
    }
}

// Every sample of both channels, in blocks of `block`, followed by the final state's bytes:
// through the frame-by-frame reference (no loop given) or through renderClockBlockWith.
template <typename Sample, typename Noise>
std::vector<unsigned char> render(const LoopCase& c, uint32_t block, uint32_t frames,
                                  const FrameLoop* loop) {
    ClockState state = startState(c);
    ClockSettings settings = c.settings;
    std::vector<Sample> left(block), right(block);
    std::vector<unsigned char> out;
    for (uint32_t done = 0, k = 0; done < frames; done += block, ++k) {
        if (k % 500 == 499) settings.countIndex = (settings.countIndex + 5) % 33;
        const BlockPlan plan = planBlock(state, settings, c.rate);
        if (loop == nullptr) {
            renderFrameByFrame<Sample, Noise>(state, plan, left.data(), right.data(), block);
        } else if constexpr (std::is_same_v<Sample, float>) {
            renderClockBlockWith<Noise>(*loop, state, plan, left.data(), right.data(), block);
        } else {
            renderClockBlockWith(*loop, state, plan, left.data(), right.data(), block);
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
void expectLoopsMatchTheFrames(const LoopCase& c) {
    for (const uint32_t block : {1u, 37u, 512u}) {
        const uint32_t frames = 300000;  // the flush comes after about 53000
        const auto reference = render<Sample, Noise>(c, block, frames, nullptr);
        if (c.lateInAQuietBar) {
            ClockState after;
            std::memcpy(&after, reference.data() + reference.size() - sizeof after, sizeof after);
            EXPECT_EQ(after.envelope, 0.0) << "the envelope never reached its flush";
        }
        for (const FrameLoop loop : {FrameLoop::portable, FrameLoop::rotatingDither}) {
            if (!frameLoopRuns(loop)) continue;
            EXPECT_TRUE(reference == (render<Sample, Noise>(c, block, frames, &loop)))
                << c.name << ", blocks of " << block << ", loop " << static_cast<int>(loop);
        }
    }
}

class FrameLoops : public testing::TestWithParam<LoopCase> {};

TEST_P(FrameLoops, EveryFormOfTheBlockLoopPlaysTheFramesOneByOne) {
    expectLoopsMatchTheFrames<float, DoubleNoise>(GetParam());
    expectLoopsMatchTheFrames<float, ExtendedNoise>(GetParam());
    expectLoopsMatchTheFrames<double, DoubleNoise>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Settings, FrameLoops, testing::ValuesIn(kCases), test::CaseNames());

// A silent frame (the envelope far below anything a float shows) whose channel's noise is zero:
// there the output is the click itself, rounded to a zero that keeps the click's sign.
template <typename Noise>
void expectZeroNoiseKeepsTheClicksSign() {
    constexpr uint32_t kZeroNoise = 2147483647u;
    constexpr uint32_t kFrames = 16;
    for (const bool rightChannel : {false, true}) {
        ClockState state = startState(kLateInAQuietBar);
        state.phase = 4.0;  // a negative sine
        // The left arrives at a state far from the right's, so the right takes no extra step.
        state.ditherL = undoXorshift32(rightChannel ? 0xF0000000u : kZeroNoise);
        state.ditherR = undoXorshift32(rightChannel ? kZeroNoise : 0xF0000000u);
        const BlockPlan plan = planBlock(state, kLateInAQuietBar.settings, kLateInAQuietBar.rate);

        ClockState reference = state;
        std::vector<float> left(kFrames), right(kFrames), refLeft(kFrames), refRight(kFrames);
        renderFrameByFrame<float, Noise>(reference, plan, refLeft.data(), refRight.data(), kFrames);
        const float zeroed = rightChannel ? refRight[0] : refLeft[0];
        EXPECT_TRUE(zeroed == 0.0f && std::signbit(zeroed)) << zeroed;

        for (const FrameLoop loop : {FrameLoop::portable, FrameLoop::rotatingDither}) {
            if (!frameLoopRuns(loop)) continue;
            ClockState rendered = state;
            renderClockBlockWith<Noise>(loop, rendered, plan, left.data(), right.data(), kFrames);
            EXPECT_EQ(0, std::memcmp(left.data(), refLeft.data(), sizeof(float) * kFrames));
            EXPECT_EQ(0, std::memcmp(right.data(), refRight.data(), sizeof(float) * kFrames));
            EXPECT_TRUE(rendered == reference);
        }
    }
}

TEST(FrameLoopSilence, WhereAChannelsNoiseIsZeroTheOutputKeepsTheClicksSign) {
    expectZeroNoiseKeepsTheClicksSign<DoubleNoise>();
    expectZeroNoiseKeepsTheClicksSign<ExtendedNoise>();
}

// A loud frame whose click lies within reach of a float rounding midpoint (about one frame in
// four million, too rare for the renders above): the loop hands it to its caller to dither.
// The frame is made by aiming at a click on a midpoint and walking the phase a few units of
// its last place until this C library's sines land within reach.
TEST(FrameLoopRareFrames, ALoudFrameWhoseNoiseCouldMoveItsRoundingIsDithered) {
    ClockState start = startState(kDefaults);
    const BlockPlan plan = planBlock(start, kDefaults.settings, kDefaults.rate);
    start.pulse = 1;
    start.sampleCount = 10000.0;  // past the gate, well before the boundary
    start.envelope = 0.05;
    const double envelope = plan.decay * start.envelope;  // the frame's own
    const double onMidpoint = std::bit_cast<double>(
        (std::bit_cast<uint64_t>(0.2) & ~((uint64_t{1} << 29) - 1)) | (uint64_t{1} << 28));
    const double aimedPhase = std::asin(std::asin(onMidpoint) / 5.0 / envelope) - envelope;
    const auto nearMidpoint = [&](double phase) {
        return !noiseCannotMoveRoundingOfNormalClick(
            clickSample(nextPhase(phase, envelope), envelope));
    };
    bool found = false;
    double up = aimedPhase, down = aimedPhase;
    for (int step = 0; step < 2000 && !found; ++step) {
        for (const double phase : {up, down}) {
            if (!found && nearMidpoint(phase)) {
                start.phase = phase;
                found = true;
            }
        }
        up = std::nextafter(up, 10.0);
        down = std::nextafter(down, 0.0);
    }
    ASSERT_TRUE(found);

    for (const uint32_t frames : {8u, 128u}) {  // a stretch that tests each frame, one counted
        ClockState reference = start;
        std::vector<float> left(frames), right(frames), refLeft(frames), refRight(frames);
        renderFrameByFrame<float, DoubleNoise>(reference, plan, refLeft.data(), refRight.data(),
                                               frames);
        for (const FrameLoop loop : {FrameLoop::portable, FrameLoop::rotatingDither}) {
            if (!frameLoopRuns(loop)) continue;
            ClockState rendered = start;
            renderClockBlockWith<DoubleNoise>(loop, rendered, plan, left.data(), right.data(),
                                              frames);
            EXPECT_EQ(0, std::memcmp(left.data(), refLeft.data(), sizeof(float) * frames));
            EXPECT_EQ(0, std::memcmp(right.data(), refRight.data(), sizeof(float) * frames));
            EXPECT_TRUE(rendered == reference);
        }
    }
}

TEST(FrameLoopChoice, RendersWithTheRotatingLoopWhereverItRuns) {
    EXPECT_TRUE(frameLoopRuns(FrameLoop::portable));
    EXPECT_EQ(fastestFrameLoop(), frameLoopRuns(FrameLoop::rotatingDither)
                                      ? FrameLoop::rotatingDither
                                      : FrameLoop::portable);
}

}  // namespace
}  // namespace tw3
