#include "engine/output_dither.h"

#include <type_traits>

#include "engine/click_voice.h"
#include "rotating_dither.h"

namespace tw3 {
namespace {

// One frame's output: in double precision the click itself; in single precision the click
// rounded, or, where the noise could move that rounding, each channel's click plus noise.
template <typename Sample, typename Noise>
inline void writeFrame(Sample* left, Sample* right, uint32_t i, double click, uint32_t ditherL,
                       uint32_t ditherR) {
    if constexpr (std::is_same_v<Sample, double>) {
        left[i] = click;
        right[i] = click;
    } else {
        const float rounded = static_cast<float>(click);
        if (noiseCannotMoveRounding(click)) [[likely]] {
            left[i] = rounded;
            right[i] = rounded;
        } else {
            const double scale = noiseScale(rounded);
            left[i] = ditheredSample(Noise{}, click, scale, ditherL);
            right[i] = ditheredSample(Noise{}, click, scale, ditherR);
        }
    }
}

// The block loop: one frame after another, the voice feeding its click at once. Its clicks
// depend only on each frame's phase and envelope, so the processor overlaps the sines of
// neighbouring frames with the next frames' clock, envelope and noise steps; the layouts that
// split a block into passes measured no faster (bench/engine_bench). The voice and the generators
// are kept in locals: the host's buffers could, as far as the compiler knows, overlap the
// caller's record, which would force every field back to memory on every frame.
template <typename Sample, typename Noise>
void renderFrames(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                  uint32_t frames) {
    const BlockPlan p = plan;
    VoiceState voice = voiceOf(state);
    PulseGate gate = pulseGateOf(state, p, voice.pulse);
    uint32_t ditherL = state.ditherL;
    uint32_t ditherR = state.ditherR;
    for (uint32_t i = 0; i < frames; ++i) {
        advanceVoice(voice, gate, state, p);
        const double click = clickSample(voice.phase, voice.envelope);
        advanceDither(ditherL, ditherR);
        writeFrame<Sample, Noise>(left, right, i, click, ditherL, ditherR);
    }
    storeVoice(state, voice);
    state.ditherL = ditherL;
    state.ditherR = ditherR;
}

#if TW3_HAS_ROTATING_DITHER
// The same loop with the generators stepped by rotations (rotating_dither.h). The generators'
// states are pinned to registers that the sine calls preserve: left to the compiler, it copies
// them out and back around the assembly on every frame.
template <typename Sample, typename Noise>
void renderFramesRotating(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                          uint32_t frames) {
    const BlockPlan p = plan;
    VoiceState voice = voiceOf(state);
    PulseGate gate = pulseGateOf(state, p, voice.pulse);
    register uint64_t ditherL asm("rbx") = state.ditherL;
    register uint64_t ditherR asm("r12") = state.ditherR;
    for (uint32_t i = 0; i < frames; ++i) {
        advanceVoice(voice, gate, state, p);
        const double click = clickSample(voice.phase, voice.envelope);
        uint64_t scratch, skipped;
        asm(TW3_ROTATING_DITHER_ASM
            : [left] "+r"(ditherL), [right] "+r"(ditherR), [t] "=&r"(scratch),
              [skipped] "=&r"(skipped)
            :
            : "cc");
        writeFrame<Sample, Noise>(left, right, i, click, static_cast<uint32_t>(ditherL),
                                  static_cast<uint32_t>(ditherR));
    }
    storeVoice(state, voice);
    state.ditherL = static_cast<uint32_t>(ditherL);
    state.ditherR = static_cast<uint32_t>(ditherR);
}
#endif

template <typename Sample, typename Noise>
void renderWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, Sample* left,
                Sample* right, uint32_t frames) {
#if TW3_HAS_ROTATING_DITHER
    if (loop == FrameLoop::rotatingDither) {
        renderFramesRotating<Sample, Noise>(state, plan, left, right, frames);
        return;
    }
#endif
    static_cast<void>(loop);
    renderFrames<Sample, Noise>(state, plan, left, right, frames);
}

// Read once, when the library loads: the render path itself asks the processor nothing (in a
// virtual machine, CPUID is a trip to the hypervisor).
const bool kRotatingDitherRuns = rotatingDitherSupported();
const FrameLoop kFastestFrameLoop =
    kRotatingDitherRuns ? FrameLoop::rotatingDither : FrameLoop::portable;

}  // namespace

FrameLoop fastestFrameLoop() { return kFastestFrameLoop; }

bool frameLoopRuns(FrameLoop loop) { return loop == FrameLoop::portable || kRotatingDitherRuns; }

template <typename Noise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames) {
    renderWith<float, Noise>(kFastestFrameLoop, state, plan, left, right, frames);
}

template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                            uint32_t);
template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                              uint32_t);

void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames) {
    renderWith<double, DoubleNoise>(kFastestFrameLoop, state, plan, left, right, frames);
}

template <typename Noise>
void renderClockBlockWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, float* left,
                          float* right, uint32_t frames) {
    renderWith<float, Noise>(frameLoopRuns(loop) ? loop : FrameLoop::portable, state, plan, left,
                             right, frames);
}

template void renderClockBlockWith<DoubleNoise>(FrameLoop, ClockState&, const BlockPlan&, float*,
                                                float*, uint32_t);
template void renderClockBlockWith<ExtendedNoise>(FrameLoop, ClockState&, const BlockPlan&, float*,
                                                  float*, uint32_t);

void renderClockBlockWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, double* left,
                          double* right, uint32_t frames) {
    renderWith<double, DoubleNoise>(frameLoopRuns(loop) ? loop : FrameLoop::portable, state, plan,
                                    left, right, frames);
}

}  // namespace tw3
