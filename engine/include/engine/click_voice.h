#pragma once

#include <cmath>
#include <limits>

#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/pulse_levels.h"

namespace tw3 {

inline constexpr double kTwoPi = 6.283185307179586;

// Advances the pulse clock, the gate, the envelope and the oscillator by one frame and returns the
// frame's click sample, within -1..1. The envelope is at once the click's level and its phase
// step, so pitch and level rise and fall together; the outer sine folds the product back into
// -1..1. Inline: it is the body of the block loop.
inline double nextClickSample(ClockState& state, const BlockPlan& plan) {
    // Pulse clock. A boundary drops the fraction of the period, so every pulse is whole frames.
    state.sampleCount = state.sampleCount + 1.0;
    if (state.sampleCount > plan.period) {
        state.sampleCount = 0.0;
        state.pulse = state.pulse + 1;
        if (state.pulse > plan.count) state.pulse = 1;
    }

    // The gate is open strictly between the onset and the onset plus the gate length.
    const double onset = state.onset[state.pulse];
    const bool gateOpen = state.sampleCount < onset + plan.gate && state.sampleCount > onset;

    if (gateOpen) {
        const double target = pulseTargetLevel(plan.flavor, state.accent[state.pulse]);
        state.envelope = target * plan.attack + (1.0 - plan.attack) * state.envelope;
    } else {
        state.envelope = plan.decay * state.envelope;
    }
    // Below the smallest normal double the decay product rounds back onto itself, so a silent
    // bar would hold the envelope on a subnormal for good and every later frame would take the
    // processor's slow path. Such a level is silence at any output precision; make it exact.
    if (state.envelope < std::numeric_limits<double>::min()) state.envelope = 0.0;

    state.phase = state.phase + state.envelope;
    if (state.phase > kTwoPi) state.phase = state.phase - kTwoPi;

    return std::sin((std::sin(state.phase) * state.envelope) * 5.0);
}

}  // namespace tw3
