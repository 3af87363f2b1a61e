#pragma once

#include <cstdint>

#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/dither_noise.h"

namespace tw3 {

// One step of a 32-bit xorshift generator (shifts 13, 17, 5). Maps every nonzero state to a
// nonzero state.
constexpr uint32_t xorshift32(uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Advances both noise generators by one frame. The right one skips a value whenever the two lie
// within a quarter of the 32-bit circle of each other, so the channels never drift into step.
constexpr void advanceDither(uint32_t& ditherL, uint32_t& ditherR) {
    constexpr uint32_t kQuarterCircle = 0x40000000u;
    const uint32_t left = xorshift32(ditherL);
    const uint32_t right = xorshift32(ditherR);
    // left - right < Q or right - left < Q, as one unsigned range test: the difference lies
    // within Q - 1 of zero on the circle.
    const bool close = (left - right) + (kQuarterCircle - 1u) < 2u * kQuarterCircle - 1u;
    // Half of all frames take the extra step, at random: a mask select, which compilers cannot
    // turn back into a branch, keeps the block loop free of mispredictions.
    const uint32_t takeSkipped = 0u - static_cast<uint32_t>(close);
    ditherL = left;
    ditherR = right ^ ((xorshift32(right) ^ right) & takeSkipped);
}

constexpr void advanceDither(ClockState& state) { advanceDither(state.ditherL, state.ditherR); }

// Renders `frames` frames into the two channels. In single precision each channel adds its own
// noise, scaled to the click sample's exponent, before rounding to float; in double precision
// the click is written unchanged. The generators advance on every frame in both.
template <typename Noise = DoubleNoise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames);
void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames);

extern template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                                   uint32_t);
extern template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                                     uint32_t);

// The forms of the block loop. All give the same output, bit for bit; they differ in the
// instructions that step the noise generators.
enum class FrameLoop {
    portable,        // plain C++, on every processor
    rotatingDither,  // x86-64 with BMI2: the generators stepped by rotations, 9 instructions fewer
};

// The loop renderClockBlock runs on this processor, chosen once when the library loads.
FrameLoop fastestFrameLoop();

// Whether `loop` can run on this processor.
bool frameLoopRuns(FrameLoop loop);

// renderClockBlock with a chosen loop, for tests and benchmarks that hold the forms side by side.
// A loop this processor cannot run falls back to the portable one.
template <typename Noise = DoubleNoise>
void renderClockBlockWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, float* left,
                          float* right, uint32_t frames);
void renderClockBlockWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, double* left,
                          double* right, uint32_t frames);

extern template void renderClockBlockWith<DoubleNoise>(FrameLoop, ClockState&, const BlockPlan&,
                                                       float*, float*, uint32_t);
extern template void renderClockBlockWith<ExtendedNoise>(FrameLoop, ClockState&, const BlockPlan&,
                                                         float*, float*, uint32_t);

}  // namespace tw3
