#pragma once

#include <cstdint>

#include "engine/clock_settings.h"
#include "engine/clock_state.h"

namespace tw3 {

// The values that stay fixed for every frame of one block.
struct BlockPlan {
    double period;  // frames per pulse; a pulse ends on the frame that carries its count past this
    int32_t count;  // pulses per bar, 0..32
    double flavor;  // the block's flavor, 0..1
    double attack;  // weight of the target level in each envelope step while the gate is open
    double gate;    // frames the gate stays open after a pulse's onset
    double decay;   // envelope factor per frame while the gate is closed

    bool operator==(const BlockPlan&) const = default;
};

// The tempo search: x walks down in whole steps, up in hundredths and down in thousandths until
// it ends just below the solution of f(x) = tempo. The step counts are kept for inspection.
struct ToneSearch {
    double x;
    int coarseSteps;
    int ascentSteps;
    int fineSteps;
};

ToneSearch searchTone(double tempo);

// Works out the block's plan, refreshes the tone and swing cache when the tempo has changed and
// rebuilds the accent and onset tables up to the bar's count. Runs on every render call, also
// for an empty block. Expects settings within the ranges of clock_limits.h and a usable rate.
BlockPlan planBlock(ClockState& state, const ClockSettings& settings, double sampleRate);

// planBlock with the pulse length (and with it the even pulses' onset) from `pulseTempo`, in
// quarter notes per minute and fractional, instead of the integer tempo; the tone search and the
// swing still key on settings.tempo. planBlock is this with pulseTempo = settings.tempo.
BlockPlan planBlockAtTempo(ClockState& state, const ClockSettings& settings, double sampleRate,
                           double pulseTempo);

}  // namespace tw3
