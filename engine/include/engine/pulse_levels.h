#pragma once

// How loud each pulse of a bar aims to sound, shared by the click voice and by anything that
// describes a bar (the render tool's chart and count table), so that both say the same.

#include <cstdint>

#include "engine/clock_limits.h"

namespace tw3 {

// The accent of every bar's first pulse, for every count index above 0.
inline constexpr double kDownbeatLevel = 0.9;

// The level the envelope of a pulse with `accent` aims for: at flavor 0 every pulse at full
// level, at flavor 1 the accent itself. Written as the voice rounds it, operation by operation.
constexpr double pulseTargetLevel(double flavor, double accent) {
    return flavor * accent + (1.0 - flavor);
}

// A count index the engine's tables hold: a whole number within kCountIndexMin..kCountIndexMax.
constexpr bool isCountIndex(double value) {
    if (!(value >= kCountIndexMin && value <= kCountIndexMax)) return false;
    return static_cast<double>(static_cast<int32_t>(value)) == value;
}

}  // namespace tw3
