#pragma once

#include <cmath>
#include <limits>

#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/pulse_levels.h"

namespace tw3 {

inline constexpr double kTwoPi = 6.283185307179586;

// The four fields of the state that the voice advances frame by frame.
struct VoiceState {
    double phase;
    double sampleCount;
    double envelope;
    int32_t pulse;
};

// What the voice reads of the sounding pulse, worked out once at its boundary: the gate's onset
// and end, the envelope's rise while the gate is open (the target level times the attack), and
// the first and last whole sample counts at which the gate is open.
struct PulseGate {
    double onset;
    double end;
    double rise;
    double firstOpenCount;
    double lastOpenCount;
};

inline PulseGate pulseGateOf(const ClockState& tables, const BlockPlan& plan, int32_t pulse) {
    const double onset = tables.onset[pulse];
    const double end = onset + plan.gate;
    return PulseGate{onset, end, pulseTargetLevel(plan.flavor, tables.accent[pulse]) * plan.attack,
                     std::floor(onset) + 1.0, std::ceil(end) - 1.0};
}

// The pulse clock's step into the next frame. A boundary drops the fraction of the period, so
// every pulse is whole frames; `gate` belongs to the sounding pulse and moves on with it.
inline void advanceClock(VoiceState& voice, PulseGate& gate, const ClockState& tables,
                         const BlockPlan& plan) {
    voice.sampleCount = voice.sampleCount + 1.0;
    if (voice.sampleCount > plan.period) {
        voice.sampleCount = 0.0;
        voice.pulse = voice.pulse + 1;
        if (voice.pulse > plan.count) voice.pulse = 1;
        gate = pulseGateOf(tables, plan, voice.pulse);
    }
}

// The gate is open strictly between the onset and the onset plus the gate length. (None of these
// numbers is ever NaN, so "not at or past the end" is "before the end".)
inline bool gateIsOpen(double sampleCount, const PulseGate& gate) {
    return !(sampleCount >= gate.end) && sampleCount > gate.onset;
}

// One frame of the envelope: towards the pulse's target while the gate is open, decaying while it
// is closed. The envelope is at once the click's level and its phase step, so pitch and level rise
// and fall together.
inline double nextEnvelope(double envelope, bool gateOpen, const PulseGate& gate,
                           const BlockPlan& plan) {
    if (gateOpen) return gate.rise + (1.0 - plan.attack) * envelope;
    return plan.decay * envelope;
}

// Below the smallest normal double the decay product rounds back onto itself, so a silent stretch
// would hold the envelope on a subnormal for good and every later frame would take the
// processor's slow path. Such a level is silence at any output precision; make it exact.
inline double flushedEnvelope(double envelope) {
    if (!(envelope >= std::numeric_limits<double>::min())) [[unlikely]]
        return 0.0;
    return envelope;
}

inline double nextPhase(double phase, double envelope) {
    phase = phase + envelope;
    if (phase > kTwoPi) phase = phase - kTwoPi;
    return phase;
}

// Advances the pulse clock, the gate, the envelope and the oscillator's phase by one frame.
inline void advanceVoice(VoiceState& voice, PulseGate& gate, const ClockState& tables,
                         const BlockPlan& plan) {
    advanceClock(voice, gate, tables, plan);
    const bool open = gateIsOpen(voice.sampleCount, gate);
    voice.envelope = flushedEnvelope(nextEnvelope(voice.envelope, open, gate, plan));
    voice.phase = nextPhase(voice.phase, voice.envelope);
}

// How many frames, this one (whose clock stands at `sampleCount`) and those after it, the pulse
// clock runs through with no boundary and the gate as it is on this frame, up to `most`. Over such
// a stretch the clock is a plain count, so the block loop steps only the envelope and the phase.
// The sample count is a whole number (it starts at 0 and moves in whole frames), so each limit is
// a whole number of frames: the next boundary comes on the first count past the period (the
// floor of the period is `lastCountOfPulse`), and the gate is open from firstOpenCount to
// lastOpenCount.
inline uint32_t steadyFrames(double sampleCount, const PulseGate& gate, double lastCountOfPulse,
                             uint32_t most) {
    double frames = lastCountOfPulse - sampleCount + 1.0;
    if (gateIsOpen(sampleCount, gate)) {
        frames = std::fmin(frames, gate.lastOpenCount - sampleCount + 1.0);
    } else if (sampleCount < gate.firstOpenCount && gate.firstOpenCount <= gate.lastOpenCount) {
        frames = std::fmin(frames, gate.firstOpenCount - sampleCount);
    }
    if (!(frames >= 1.0)) return 1;  // this frame alone: its next has a boundary
    if (frames >= static_cast<double>(most)) return most;
    return static_cast<uint32_t>(frames);
}

// The click of one frame from its phase and envelope: a sine folded through a second sine, back
// into -1..1. Depends on nothing but its arguments, so the clicks of many frames can be formed
// side by side.
inline double clickSample(double phase, double envelope) {
    return std::sin((std::sin(phase) * envelope) * 5.0);
}

inline VoiceState voiceOf(const ClockState& state) {
    return VoiceState{state.phase, state.sampleCount, state.envelope, state.pulse};
}

inline void storeVoice(ClockState& state, const VoiceState& voice) {
    state.phase = voice.phase;
    state.sampleCount = voice.sampleCount;
    state.envelope = voice.envelope;
    state.pulse = voice.pulse;
}

// Advances the voice by one frame and returns the frame's click sample, within -1..1.
inline double nextClickSample(ClockState& state, const BlockPlan& plan) {
    VoiceState voice = voiceOf(state);
    PulseGate gate = pulseGateOf(state, plan, voice.pulse);
    advanceVoice(voice, gate, state, plan);
    storeVoice(state, voice);
    return clickSample(voice.phase, voice.envelope);
}

}  // namespace tw3
