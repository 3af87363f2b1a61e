#include "engine/output_dither.h"

#include <type_traits>

#include "engine/click_voice.h"

namespace tw3 {
namespace {

// The block loop of both precisions: one frame after another, the voice feeding its click at
// once. Its clicks depend only on each frame's phase and envelope, so the processor already
// overlaps the sines of neighbouring frames with the next frames' clock, envelope and noise
// steps; the layouts that split a block into passes measured no faster (bench/engine_bench).
// The voice and the generators are kept in locals: the host's buffers could, as far as the
// compiler knows, overlap the caller's record, which would force every field back to memory on
// every frame.
template <typename Sample, typename Noise>
void renderFrames(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                  uint32_t frames) {
    const BlockPlan p = plan;
    VoiceState voice = voiceOf(state);
    uint32_t ditherL = state.ditherL;
    uint32_t ditherR = state.ditherR;
    for (uint32_t i = 0; i < frames; ++i) {
        advanceVoice(voice, state, p);
        const double click = clickSample(voice.phase, voice.envelope);
        advanceDither(ditherL, ditherR);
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
                left[i] = ditheredSample(Noise{}, click, scale, ditherL);
                right[i] = ditheredSample(Noise{}, click, scale, ditherR);
            }
        }
    }
    storeVoice(state, voice);
    state.ditherL = ditherL;
    state.ditherR = ditherR;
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
