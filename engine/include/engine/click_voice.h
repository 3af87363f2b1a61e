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

// Advances the pulse clock, the gate, the envelope and the oscillator's phase by one frame, with
// the per-pulse tables of `tables`. The envelope is at once the click's level and its phase
// step, so pitch and level rise and fall together.
inline void advanceVoice(VoiceState& voice, const ClockState& tables, const BlockPlan& plan) {
    // Pulse clock. A boundary drops the fraction of the period, so every pulse is whole frames.
    voice.sampleCount = voice.sampleCount + 1.0;
    if (voice.sampleCount > plan.period) {
        voice.sampleCount = 0.0;
        voice.pulse = voice.pulse + 1;
        if (voice.pulse > plan.count) voice.pulse = 1;
    }

    // The gate is open strictly between the onset and the onset plus the gate length.
    const double onset = tables.onset[voice.pulse];
    const bool gateOpen = voice.sampleCount < onset + plan.gate && voice.sampleCount > onset;

    if (gateOpen) {
        const double target = pulseTargetLevel(plan.flavor, tables.accent[voice.pulse]);
        voice.envelope = target * plan.attack + (1.0 - plan.attack) * voice.envelope;
    } else {
        voice.envelope = plan.decay * voice.envelope;
    }
    // Below the smallest normal double the decay product rounds back onto itself, so a silent
    // stretch would hold the envelope on a subnormal for good and every later frame would take
    // the processor's slow path. Such a level is silence at any output precision; make it exact.
    if (voice.envelope < std::numeric_limits<double>::min()) voice.envelope = 0.0;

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
    advanceVoice(voice, state, plan);
    storeVoice(state, voice);
    return clickSample(voice.phase, voice.envelope);
}

}  // namespace tw3
