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

// What the voice reads of the sounding pulse on every frame, worked out once at its boundary:
// the gate's onset and end, and the envelope's rise while the gate is open (the target level
// times the attack).
struct PulseGate {
    double onset;
    double end;
    double rise;
};

inline PulseGate pulseGateOf(const ClockState& tables, const BlockPlan& plan, int32_t pulse) {
    const double onset = tables.onset[pulse];
    return PulseGate{onset, onset + plan.gate,
                     pulseTargetLevel(plan.flavor, tables.accent[pulse]) * plan.attack};
}

// Advances the pulse clock, the gate, the envelope and the oscillator's phase by one frame.
// `gate` belongs to the sounding pulse and moves on with it. The envelope is at once the click's
// level and its phase step, so pitch and level rise and fall together.
//
// The block loop runs this beside the two sines of every frame, so each instruction here costs
// time: the tests are written so that the compiler can compare against the value in memory, and
// the rare branches are marked.
inline void advanceVoice(VoiceState& voice, PulseGate& gate, const ClockState& tables,
                         const BlockPlan& plan) {
    // Pulse clock. A boundary drops the fraction of the period, so every pulse is whole frames.
    voice.sampleCount = voice.sampleCount + 1.0;
    if (voice.sampleCount > plan.period) [[unlikely]] {
        voice.sampleCount = 0.0;
        voice.pulse = voice.pulse + 1;
        if (voice.pulse > plan.count) voice.pulse = 1;
        gate = pulseGateOf(tables, plan, voice.pulse);
    }

    // The gate is open strictly between the onset and the onset plus the gate length. (None of
    // these numbers is ever NaN, so "not at or past the end" is "before the end".)
    if (!(voice.sampleCount >= gate.end) && voice.sampleCount > gate.onset) [[unlikely]] {
        voice.envelope = gate.rise + (1.0 - plan.attack) * voice.envelope;
    } else {
        voice.envelope = plan.decay * voice.envelope;
    }
    // Below the smallest normal double the decay product rounds back onto itself, so a silent
    // stretch would hold the envelope on a subnormal for good and every later frame would take
    // the processor's slow path. Such a level is silence at any output precision; make it exact.
    if (!(voice.envelope >= std::numeric_limits<double>::min())) [[unlikely]] {
        voice.envelope = 0.0;
    }

    voice.phase = voice.phase + voice.envelope;
    if (voice.phase > kTwoPi) voice.phase = voice.phase - kTwoPi;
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
