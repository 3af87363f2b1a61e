#pragma once

// From the five normalised values a host sets to what the engine plays and the display shows.
// Both go through the same functions, so the display always names what is heard.

#include <cstdint>

#include "engine/clock_settings.h"

namespace tw3::vst {

// The values after construction; a value that is not a number counts as these.
inline constexpr float kInitialTempo = 0.2f;
inline constexpr float kInitialCount = 0.2f;
inline constexpr float kInitialTuple = 0.2f;
inline constexpr float kInitialTriplet = 0.0f;
inline constexpr float kInitialFlavor = 0.5f;

// A host may store anything in a parameter: below 0 counts as 0, above 1 as 1, and a value that
// is not a number as the parameter's initial value. Inside 0..1 the value is used unchanged.
constexpr float usableNormalised(float value, float initial) {
    if (!(value == value)) return initial;
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

// Each takes a value within 0..1 (after usableNormalised), widens it to double and truncates.
int32_t tempoOf(float tempo);             // 40..240 bpm
int32_t countIndexOf(float count);        // 0..32
int32_t tupleOf(float tuple);             // 0..16
int32_t tripletDisplayOf(float triplet);  // 0 or 1, as the display shows it
bool tripletOf(float triplet);            // the engine's switch: on from about 0.2513, before the
                                          // display shows 1 (from about 0.5025)

// The settings of one block from the five stored values, each made usable first.
ClockSettings clockSettingsOf(float tempo, float count, float tuple, float triplet, float flavor);

}  // namespace tw3::vst
