#include "engine/output_dither.h"

#include <algorithm>

#include "engine/click_voice.h"

namespace tw3 {
namespace {

// Frames per chunk of the block loop: small enough for the stack and the first-level cache,
// large enough that a chunk's sines run back to back.
constexpr uint32_t kChunkFrames = 64;

// The click of a frame depends on the voice's serial chain of comparisons and multiply-adds
// (clock, gate, envelope, phase) and then only on that frame's phase and envelope, so the sines
// of neighbouring frames can run side by side. Each loop below keeps every frame's arithmetic
// exactly that of one frame after another; they differ only in how the work is laid out for the
// processor, each the faster of the layouts measured for its precision (bench/engine_bench).
// The voice and the generators are kept in locals: the host's buffers could, as far as the
// compiler knows, overlap the caller's record, which would force every field back to memory on
// every frame.

// Double precision: the voice runs a chunk ahead of the sines, so the sines never wait for it.
// The voice's values for the next chunk are formed in the same loop as this chunk's clicks and
// the generators' steps, on a stack buffer of two chunks.
void renderDoubleFrames(ClockState& state, const BlockPlan& plan, double* left, double* right,
                        uint32_t frames) {
    const BlockPlan p = plan;
    VoiceState voice = voiceOf(state);
    uint32_t ditherL = state.ditherL;
    uint32_t ditherR = state.ditherR;
    double phase[2][kChunkFrames];
    double envelope[2][kChunkFrames];

    const auto voiceAhead = [&](double* phaseOut, double* envelopeOut, uint32_t i) {
        advanceVoice(voice, state, p);
        phaseOut[i] = voice.phase;
        envelopeOut[i] = voice.envelope;
    };
    const uint32_t first = std::min(kChunkFrames, frames);
    for (uint32_t i = 0; i < first; ++i) voiceAhead(phase[0], envelope[0], i);

    uint32_t current = 0;
    for (uint32_t start = 0; start < frames; start += kChunkFrames) {
        const uint32_t count = std::min(kChunkFrames, frames - start);
        const uint32_t nextCount = std::min(kChunkFrames, frames - start - count);
        const uint32_t next = current ^ 1u;
        double* const l = left + start;
        double* const r = right + start;
        for (uint32_t i = 0; i < count; ++i) {
            if (i < nextCount) voiceAhead(phase[next], envelope[next], i);
            const double click = clickSample(phase[current][i], envelope[current][i]);
            advanceDither(ditherL, ditherR);
            l[i] = click;
            r[i] = click;
        }
        current = next;
    }
    storeVoice(state, voice);
    state.ditherL = ditherL;
    state.ditherR = ditherR;
}

// Single precision: one frame after another in one loop, the voice feeding its click at once.
template <typename Noise>
void renderFloatFrames(ClockState& state, const BlockPlan& plan, float* left, float* right,
                       uint32_t frames) {
    const BlockPlan p = plan;
    VoiceState voice = voiceOf(state);
    uint32_t ditherL = state.ditherL;
    uint32_t ditherR = state.ditherR;
    for (uint32_t i = 0; i < frames; ++i) {
        advanceVoice(voice, state, p);
        const double click = clickSample(voice.phase, voice.envelope);
        advanceDither(ditherL, ditherR);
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
    storeVoice(state, voice);
    state.ditherL = ditherL;
    state.ditherR = ditherR;
}

}  // namespace

template <typename Noise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames) {
    renderFloatFrames<Noise>(state, plan, left, right, frames);
}

template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                            uint32_t);
template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                              uint32_t);

void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames) {
    renderDoubleFrames(state, plan, left, right, frames);
}

}  // namespace tw3
