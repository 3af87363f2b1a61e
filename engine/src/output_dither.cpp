#include "engine/output_dither.h"

#include <type_traits>

#include "engine/click_voice.h"

namespace tw3 {
namespace {

// The block loop of both precisions. It works on a local copy of the state: the host's output
// buffers could, as far as the compiler knows, overlap the caller's record, which would force
// every field back to memory on every frame.
template <typename Sample, typename Noise>
void renderFrames(ClockState& caller, const BlockPlan& plan, Sample* left, Sample* right,
                  uint32_t frames) {
    ClockState state = caller;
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
    caller = state;
}

}  // namespace

template <typename Noise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames) {
    renderFrames<float, Noise>(state, plan, left, right, frames);
}

template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                            uint32_t);
template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                              uint32_t);

void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames) {
    renderFrames<double, DoubleNoise>(state, plan, left, right, frames);
}

}  // namespace tw3
