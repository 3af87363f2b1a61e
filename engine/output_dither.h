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
constexpr void advanceDither(ClockState& state) {
    constexpr uint32_t kQuarterCircle = 0x40000000u;
    state.ditherL = xorshift32(state.ditherL);
    state.ditherR = xorshift32(state.ditherR);
    if (state.ditherL - state.ditherR < kQuarterCircle ||
        state.ditherR - state.ditherL < kQuarterCircle) {
        state.ditherR = xorshift32(state.ditherR);
    }
}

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
extern template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*,
                                                     float*, uint32_t);

}  // namespace tw3
