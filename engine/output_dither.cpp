/*
 * Renders a block frame by frame, carrying the click and both noise generators forward in the
 * caller's state, so consecutive blocks join up and zero frames change nothing.
 */
#include "engine/output_dither.h"

#include "engine/click_voice.h"

namespace tw3 {

template <typename Noise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        const double click = nextClickSample(state, plan);
        // Steps before the samples are formed, so each channel's noise comes from this frame's new
        // generator value.
        advanceDither(state);
        const double scale = noiseScale(click);
        left[i] = ditheredSample(Noise{}, click, scale, state.ditherL);
        right[i] = ditheredSample(Noise{}, click, scale, state.ditherR);
    }
}

// The template's body is visible only here, so another noise type needs its own instantiation.
template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                            uint32_t);
template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                              uint32_t);

void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        const double click = nextClickSample(state, plan);
        // Leaves the generators where a float render of as many frames would.
        advanceDither(state);
        left[i] = click;
        right[i] = click;
    }
}

}  // namespace tw3
