#pragma once

// From the five normalised values a VST host sets to what the engine plays and the display
// shows. Both go through the same functions, so the display always names what is heard.

#include <array>
#include <cstdint>

#include "engine/clock_settings.h"
#include "engine/parameters.h"

namespace tw3 {

// One value per parameter, indexed by ParameterId, exactly as the host left them.
using NormalisedValues = std::array<float, kParameterCount>;

// A host may store anything in a parameter: below 0 counts as 0, above 1 as 1, and a value that
// is not a number as the parameter's initial value. Inside 0..1 the value is used unchanged.
constexpr float usableNormalised(ParameterId id, float value) {
    return clampWithFallback(value, declarationOf(id).normalisedInitial, 0.0f, 1.0f);
}

// Each takes a value within 0..1 (after usableNormalised), widens it to double and truncates.
int32_t tempoOf(float tempo);             // 40..240 bpm
int32_t countIndexOf(float count);        // 0..32
int32_t tupleOf(float tuple);             // 0..16
int32_t tripletDisplayOf(float triplet);  // 0 or 1, as the display shows it
bool tripletOf(float triplet);            // the engine's switch: on from about 0.2513, before the
                                          // display shows 1 (from about 0.5025)

// The settings of one block from the five stored values, each made usable first.
ClockSettings clockSettingsFromNormalised(const NormalisedValues& values);

// The values a normalised front end starts with.
constexpr NormalisedValues normalisedInitials() {
    NormalisedValues values{};
    for (const ParameterDeclaration& p : kParameters) values[indexOf(p.id)] = p.normalisedInitial;
    return values;
}

}  // namespace tw3
