#include "engine/output_dither.h"

#include <bit>
#include <cmath>
#include <type_traits>

#include "engine/click_voice.h"
#include "rotating_dither.h"

namespace tw3 {
namespace {

// Frames that begin with the envelope at this level or above, and whose envelope step keeps at
// least kLeastLoudFactor of it (the decay, or under an open gate 1 - attack, since the rise is
// never negative), are loud: the envelope stays above 2^-60 and the phase (from 0 up) at or above
// it, so the sine's argument sin(phase) * envelope * 5 is at least about 2^-118, and its sine is no
// smaller than that or than the sine of the double nearest pi (about 1.2e-16). Their clicks lie far
// above the smallest normal float, so the output stage skips that test.
constexpr double kLoudEnvelope = 0x1p-40;
constexpr double kLeastLoudFactor = 0x1p-19;

// How the frames of a stretch stand to those levels: loud for a count worked out beforehand,
// loud while a test on each frame says so, not known to be loud (every test of the output stage,
// and the envelope's flush), the same until the envelope falls silent, or silent.
enum class Loudness {
    counted,
    checked,
    unknown,
    untilSilent,
    silent
};

// In single precision, a frame whose envelope ends at or below this level is silent: its click,
// at most 5 times the envelope, lies below half the smallest subnormal float and far below half a
// unit of the last place of any nonzero noise value (at least 1.6e-25), in double and in 80-bit
// arithmetic alike. Click plus noise is then the noise itself, so such a frame needs no sines;
// only where a channel's noise is zero (its generator at 2^31 - 1, one state in 2^32) does the
// click's sign still show in the output, and that frame forms its click as every other does. A
// closed gate's envelope never grows, so once silent the rest of its stretch is.
constexpr double kSilentEnvelope = 0x1p-160;

// Closed-gate stretches at least this long count their loud frames beforehand (two logarithms),
// which takes the test out of each frame; shorter ones test each frame.
constexpr uint32_t kShortestCountedStretch = 64;

// How many of the next `most` frames of a closed gate are loud: the envelope decays by `decay` a
// frame, and each product rounds down by at most a factor 1 - 2^-53, so after k frames it is at
// least envelope * step^k. The logarithms' own errors move the count by far less than a frame, and
// one frame too many would still leave the envelope above 2^-59.
inline uint32_t loudFramesOfDecay(double envelope, double decay, uint32_t most) {
    const double step = decay * (1.0 - 0x1p-53);
    if (!(envelope >= kLoudEnvelope) || !(step >= kLeastLoudFactor)) return 0;
    if (!(step < 1.0)) return most;
    const double frames = std::floor(std::log(envelope / kLoudEnvelope) / -std::log(step));
    if (frames >= static_cast<double>(most)) return most;
    return static_cast<uint32_t>(frames);
}

// What the block loop carries from one steady stretch of frames to the next.
struct RunState {
    double phase;
    double envelope;
    uint64_t ditherL;  // the generators' 32-bit states, zero-extended
    uint64_t ditherR;
    bool clickPending;      // a loud stretch stopped on a frame whose noise could move its rounding
    uint64_t pendingClick;  // that frame's click, for its caller to dither
};

// The generators' states within a stretch. Where the rotating generators are built they live in
// registers that the sine calls preserve: left to the compiler, it copies them out and back
// around the assembly on every frame.
#if TW3_HAS_ROTATING_DITHER
#define TW3_GENERATOR_STATE(name, reg) register uint64_t name asm(reg)
#else
#define TW3_GENERATOR_STATE(name, reg) uint64_t name
#endif

// Both channels of one single-precision frame where the noise could move the click's rounding:
// each channel's click plus its own noise.
template <typename Noise>
inline void writeDitheredFrame(float* left, float* right, double click, uint32_t ditherL,
                               uint32_t ditherR) {
    const double scale = noiseScale(static_cast<float>(click));
    *left = ditheredSample(Noise{}, click, scale, ditherL);
    *right = ditheredSample(Noise{}, click, scale, ditherR);
}

// Both channels of a frame that carry the click alone: in double precision as it is, in single
// precision rounded (where the noise cannot move that rounding).
template <typename Sample>
inline void writePlainFrame(Sample* left, Sample* right, double click) {
    const auto sample = static_cast<Sample>(click);
    *left = sample;
    *right = sample;
}

// Up to `frames` frames of one steady stretch: the gate open or closed throughout, no boundary.
// A checked stretch stops at the first frame that is not loud. Returns the frames rendered. Each
// frame forms its click from its own phase and envelope, so the processor overlaps the sines of
// neighbouring frames with the next frames' envelope and noise steps.
template <typename Sample, typename Noise, FrameLoop kLoop, bool kGateOpen, Loudness kLoudness>
uint32_t renderSteadyFrames(RunState& run, const PulseGate& pulseGate, const BlockPlan& blockPlan,
                            Sample* left, Sample* right, uint32_t frames) {
    // Copies, so that the loop reads its constants from its own stack frame and keeps every
    // register that the sine calls preserve for itself.
    const PulseGate gate = pulseGate;
    const BlockPlan plan = blockPlan;
    double phase = run.phase;
    double envelope = run.envelope;
    TW3_GENERATOR_STATE(ditherL, "rbx") = run.ditherL;
    TW3_GENERATOR_STATE(ditherR, "r12") = run.ditherR;
    Sample* const end = left + frames;
    Sample* l = left;
    Sample* r = right;
    constexpr bool kLoud = kLoudness == Loudness::counted || kLoudness == Loudness::checked;
    for (; l != end; ++l, ++r) {
        if constexpr (kLoudness == Loudness::checked) {
            if (!(envelope >= kLoudEnvelope)) [[unlikely]]
                break;
        } else if constexpr (kLoudness == Loudness::untilSilent) {
            if (!(envelope > kSilentEnvelope)) [[unlikely]]
                break;
        }
        if constexpr (kLoud) {
            envelope = nextEnvelope(envelope, kGateOpen, gate, plan);
        } else {
            envelope = flushedEnvelope(nextEnvelope(envelope, kGateOpen, gate, plan));
        }
        phase = nextPhase(phase, envelope);
        constexpr bool kSilent = kLoudness == Loudness::silent;
        // A silent frame's click is left out (0 stands in for it in the noise's sum).
        const double click = kSilent ? 0.0 : clickSample(phase, envelope);
#if TW3_HAS_ROTATING_DITHER
        if constexpr (kLoop == FrameLoop::rotatingDither) {
            uint64_t scratch, skipped;
            asm(TW3_ROTATING_DITHER_ASM
                : [left] "+r"(ditherL), [right] "+r"(ditherR), [t] "=&r"(scratch),
                  [skipped] "=&r"(skipped)
                :
                : "cc");
        } else
#endif
        {
            auto stepL = static_cast<uint32_t>(ditherL);
            auto stepR = static_cast<uint32_t>(ditherR);
            advanceDither(stepL, stepR);
            ditherL = stepL;
            ditherR = stepR;
        }
        if constexpr (kSilent) {
            constexpr uint32_t kZeroNoise = 2147483647u;
            if (ditherL == kZeroNoise || ditherR == kZeroNoise) [[unlikely]] {
                writeDitheredFrame<Noise>(l, r, clickSample(phase, envelope),
                                          static_cast<uint32_t>(ditherL),
                                          static_cast<uint32_t>(ditherR));
            } else {
                writeDitheredFrame<Noise>(l, r, click, static_cast<uint32_t>(ditherL),
                                          static_cast<uint32_t>(ditherR));
            }
        } else if constexpr (std::is_same_v<Sample, double>) {
            writePlainFrame(l, r, click);
        } else if constexpr (kLoud) {
            // Rare (about one frame in four million): the caller dithers the frame, so that the
            // loop keeps its registers for the common case.
            if (!noiseCannotMoveRoundingOfNormalClick(click)) [[unlikely]] {
                run.clickPending = true;
                run.pendingClick = std::bit_cast<uint64_t>(click);
                ++l;
                ++r;
                break;
            }
            writePlainFrame(l, r, click);
        } else if (noiseCannotMoveRounding(click)) {
            writePlainFrame(l, r, click);
        } else {
            writeDitheredFrame<Noise>(l, r, click, static_cast<uint32_t>(ditherL),
                                      static_cast<uint32_t>(ditherR));
        }
    }
    run.phase = phase;
    run.envelope = envelope;
    run.ditherL = ditherL;
    run.ditherR = ditherR;
    return static_cast<uint32_t>(l - left);
}

// The loud frames of a stretch, up to `frames`: where one of them stops on a frame whose noise
// could move its rounding, that frame is dithered here and the frames go on.
template <typename Sample, typename Noise, FrameLoop kLoop, bool kGateOpen, Loudness kLoudness>
uint32_t renderLoudFrames(RunState& run, const PulseGate& gate, const BlockPlan& plan, Sample* left,
                          Sample* right, uint32_t frames) {
    uint32_t done = 0;
    for (;;) {
        run.clickPending = false;
        done += renderSteadyFrames<Sample, Noise, kLoop, kGateOpen, kLoudness>(
            run, gate, plan, left + done, right + done, frames - done);
        if constexpr (std::is_same_v<Sample, float>) {
            if (run.clickPending) {
                writeDitheredFrame<Noise>(
                    left + done - 1, right + done - 1, std::bit_cast<double>(run.pendingClick),
                    static_cast<uint32_t>(run.ditherL), static_cast<uint32_t>(run.ditherR));
                continue;
            }
        }
        return done;
    }
}

// A steady stretch: its loud frames first, then the rest.
template <typename Sample, typename Noise, FrameLoop kLoop, bool kGateOpen>
uint32_t renderSteadyRun(RunState& run, const PulseGate& gate, const BlockPlan& plan, Sample* left,
                         Sample* right, uint32_t frames) {
    uint32_t done = 0;
    if (!kGateOpen && frames >= kShortestCountedStretch) {
        const uint32_t loud = loudFramesOfDecay(run.envelope, plan.decay, frames);
        done = renderLoudFrames<Sample, Noise, kLoop, kGateOpen, Loudness::counted>(
            run, gate, plan, left, right, loud);
    }
    const double factor = kGateOpen ? 1.0 - plan.attack : plan.decay;
    if (factor >= kLeastLoudFactor) {
        done += renderLoudFrames<Sample, Noise, kLoop, kGateOpen, Loudness::checked>(
            run, gate, plan, left + done, right + done, frames - done);
    }
    if (done == frames) return done;
    // Single precision under a closed gate that never lets the envelope grow: the quiet frames
    // until it falls silent, then the silent ones.
    if constexpr (std::is_same_v<Sample, float> && !kGateOpen) {
        if (plan.decay >= 0.0 && plan.decay <= 1.0) {
            done += renderSteadyFrames<Sample, Noise, kLoop, kGateOpen, Loudness::untilSilent>(
                run, gate, plan, left + done, right + done, frames - done);
            return done + renderSteadyFrames<Sample, Noise, kLoop, kGateOpen, Loudness::silent>(
                              run, gate, plan, left + done, right + done, frames - done);
        }
    }
    return done + renderSteadyFrames<Sample, Noise, kLoop, kGateOpen, Loudness::unknown>(
                      run, gate, plan, left + done, right + done, frames - done);
}

// The block loop: the pulse clock steps frame by frame only where a boundary or a gate edge comes;
// the stretches between are counted out at once. The voice and the generators are kept in
// locals: the host's buffers could, as far as the compiler knows, overlap the caller's record,
// which would force every field back to memory on every frame.
template <typename Sample, typename Noise, FrameLoop kLoop>
void renderFrames(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                  uint32_t frames) {
    const BlockPlan p = plan;
    const double lastCountOfPulse = std::floor(p.period);
    VoiceState clock = voiceOf(state);
    PulseGate gate = pulseGateOf(state, p, clock.pulse);
    RunState run{state.phase, state.envelope, state.ditherL, state.ditherR, false, 0};
    for (uint32_t done = 0; done < frames;) {
        advanceClock(clock, gate, state, p);
        const uint32_t steady =
            steadyFrames(clock.sampleCount, gate, lastCountOfPulse, frames - done);
        if (gateIsOpen(clock.sampleCount, gate)) {
            renderSteadyRun<Sample, Noise, kLoop, true>(run, gate, p, left + done, right + done,
                                                        steady);
        } else {
            renderSteadyRun<Sample, Noise, kLoop, false>(run, gate, p, left + done, right + done,
                                                         steady);
        }
        clock.sampleCount = clock.sampleCount + static_cast<double>(steady - 1);
        done += steady;
    }
    state.phase = run.phase;
    state.sampleCount = clock.sampleCount;
    state.envelope = run.envelope;
    state.pulse = clock.pulse;
    state.ditherL = static_cast<uint32_t>(run.ditherL);
    state.ditherR = static_cast<uint32_t>(run.ditherR);
}

template <typename Sample, typename Noise>
void renderWith(FrameLoop loop, ClockState& state, const BlockPlan& plan, Sample* left,
                Sample* right, uint32_t frames) {
#if TW3_HAS_ROTATING_DITHER
    if (loop == FrameLoop::rotatingDither) {
        renderFrames<Sample, Noise, FrameLoop::rotatingDither>(state, plan, left, right, frames);
        return;
    }
#endif
    static_cast<void>(loop);
    renderFrames<Sample, Noise, FrameLoop::portable>(state, plan, left, right, frames);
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
