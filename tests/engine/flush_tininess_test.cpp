// The Audio Unit renders with flush-to-zero on (MXCSR FTZ and DAZ on x86, FPCR.FZ on 64-bit
// Arm). x86 decides that a result is tiny after rounding it, Arm before: a value just below the
// smallest normal number that rounds up to it survives on x86 and is flushed on Arm. These are the
// frames of the engine where that happens; each must play the x86 sample on every processor. On
// x86 they hold by themselves; on Arm (the aarch64 build, under qemu) they prove the corrections.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>

#include "ScopedDenormalFlush.h"
#include "engine/clock_engine.h"
#include "fresh_state.h"

namespace tw3 {
namespace {

// A plan whose gate never opens, so that each frame only decays the envelope.
constexpr BlockPlan kClosedGate{1.0e9, 1, 0.5, 0.5, 0.0, 0.5};

constexpr double kHalfPi = 1.5707963267948966;     // sin gives exactly 1
constexpr double kThreeHalfPi = 4.71238898038469;  // sin gives exactly -1

struct Frame {
    float left, right;
    ClockState after;
};

Frame renderOneFrame(const ClockState& before, const BlockPlan& plan) {
    Frame frame{0.0f, 0.0f, before};
    const ScopedDenormalFlush flush;
    renderClockBlock<ExtendedNoise>(frame.after, plan, &frame.left, &frame.right, 1);
    return frame;
}

TEST(FlushToZero, IsOnForTheRenderAndOffAfter) {
    volatile float smallest = FLT_MIN;
    {
        const ScopedDenormalFlush flush;
        EXPECT_EQ(smallest * 0.5f, 0.0f);
    }
    EXPECT_EQ(smallest * 0.5f, FLT_MIN / 2.0f);
}

// The click comes out at 2^-126 - 2^-152: below the smallest normal float by a quarter of a
// float's last place there, so it rounds up to it. On x86 its float is the smallest normal float,
// the noise takes that exponent and vanishes below it; Arm's flush would make the click's float 0
// and give the frame a noise of 1e-16 instead.
TEST(FlushToZero, AClickThatRoundsUpToTheSmallestFloatPlaysTheSmallestFloat) {
    constexpr double kTarget = 0x1p-126 - 0x1p-152;
    ClockState state = freshState();
    state.sampleCount = 10.0;
    state.pulse = 1;
    state.phase = kHalfPi;
    state.envelope = 2.0 * (kTarget / 5.0);  // decays to kTarget / 5 on the frame

    ClockState probe = state;
    double click = 0.0;
    {
        const ScopedDenormalFlush flush;
        click = nextClickSample(probe, kClosedGate);
    }
    ASSERT_TRUE(roundsUpToSmallestFloat(click)) << click;

    for (const uint32_t seed : {1u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu}) {
        state.ditherL = seed;
        state.ditherR = ~seed;
        const Frame frame = renderOneFrame(state, kClosedGate);
        EXPECT_EQ(std::bit_cast<uint32_t>(frame.left), std::bit_cast<uint32_t>(FLT_MIN)) << seed;
        EXPECT_EQ(std::bit_cast<uint32_t>(frame.right), std::bit_cast<uint32_t>(FLT_MIN)) << seed;
    }
}

// The software noise given the scale of a flushed rounding (e = 0) for such a click takes the
// scale x86 gives it; for a sum that rounds up to the smallest float, the smallest float.
TEST(FlushToZero, TheNoiseOfSuchAClickIsTheX86One) {
    const double scaleOfSmallestFloat = noiseScale(FLT_MIN);
    const double scaleOfZero = noiseScale(0.0f);
    for (const double click : {0x1p-126 - 0x1p-152, 0x1p-126 - 0x1p-160, -(0x1p-126 - 0x1p-152)}) {
        for (const uint32_t state : {1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x12345678u}) {
            const float expected = click < 0.0 ? -FLT_MIN : FLT_MIN;
            EXPECT_EQ(softwareExtendedSample(click, scaleOfZero, state), expected) << click;
            EXPECT_EQ(softwareExtendedSample(click, scaleOfSmallestFloat, state), expected)
                << click;
            if constexpr (kLongDoubleIsX87Extended) {
                EXPECT_EQ(nativeExtendedNoiseSample(click, scaleOfSmallestFloat, state), expected);
            }
        }
    }
    // Just below the range that rounds up (exactly representable with 24 bits and an unbounded
    // exponent, so tiny on x86 too), with a noise of 0: flushed on both. The switch orders only
    // memory accesses, so the value goes in and comes out through memory inside the scope, where
    // the compiler can neither fold the rounding nor move it past the switch.
    volatile double justBelow = 0x1p-126 - 0x1p-150;
    volatile float flushed = 1.0f;
    {
        const ScopedDenormalFlush flush;
        flushed = softwareExtendedSample(justBelow, scaleOfSmallestFloat, 0x7FFFFFFFu);
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(flushed)), 0u);
}

// The envelope decays from 2^-1022 * (1 + 2^-52) by 1 - 2^-52: exactly 2^-1022 * (1 - 2^-104),
// which x86 rounds up to the smallest normal double and keeps, and Arm flushes to 0. At a phase
// whose sine is -1 the click is then -5 * 2^-1022 on x86 and -0 on Arm: its float is a zero on
// both, and the sample is the channel's noise alone on both.
TEST(FlushToZero, AnEnvelopeDecayingOntoTheSmallestDoublePlaysTheNoiseAlone) {
    BlockPlan plan = kClosedGate;
    plan.decay = 1.0 - 0x1p-52;
    ClockState state = freshState();
    state.sampleCount = 10.0;
    state.pulse = 1;
    state.phase = kThreeHalfPi;
    state.envelope = 0x1p-1022 * (1.0 + 0x1p-52);

    for (const uint32_t seed : {1u, 0x80000000u, 0xDEADBEEFu, 0x13579BDFu}) {
        state.ditherL = seed;
        state.ditherR = ~seed;
        const Frame frame = renderOneFrame(state, plan);
        const double scale = noiseScale(0.0f);
        EXPECT_EQ(std::bit_cast<uint32_t>(frame.left),
                  std::bit_cast<uint32_t>(
                      ditheredSample(ExtendedNoise{}, 0.0, scale, frame.after.ditherL)))
            << seed;
        EXPECT_EQ(std::bit_cast<uint32_t>(frame.right),
                  std::bit_cast<uint32_t>(
                      ditheredSample(ExtendedNoise{}, 0.0, scale, frame.after.ditherR)))
            << seed;
        EXPECT_LE(frame.after.envelope, 0x1p-1022);  // kept on x86, flushed on Arm
    }
}

}  // namespace
}  // namespace tw3
