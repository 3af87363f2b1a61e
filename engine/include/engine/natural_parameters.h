#pragma once

// Parameter values in natural units (bpm, count index, note value, switch, flavor), as the Audio
// Unit and LV2 hosts hold them, turned into the engine's settings.

#include <array>

#include "engine/clock_settings.h"
#include "engine/parameters.h"

namespace tw3 {

// One value per parameter, indexed by ParameterId, exactly as the host left them.
using NaturalValues = std::array<float, kParameterCount>;

// A host may store anything: each value is first brought into its declared range, with NaN
// counting as the parameter's default, since the engine's arithmetic is defined only there and
// converting NaN or a huge float to an integer would be undefined.
double usableNaturalValue(ParameterId id, float value);

// Tempo and count are truncated toward zero, tuple and flavor used as real numbers, and the
// triplet is on above 0.
ClockSettings clockSettingsFromNatural(const NaturalValues& values);

// The values a natural-unit host stores to play `settings`: clockSettingsFromNatural's inverse.
constexpr NaturalValues naturalValuesOf(const ClockSettings& settings) {
    NaturalValues values{};
    for (const ParameterId id : kParameterIds) {
        float& value = values[indexOf(id)];
        switch (id) {
            case ParameterId::tempo: value = static_cast<float>(settings.tempo); break;
            case ParameterId::count: value = static_cast<float>(settings.countIndex); break;
            case ParameterId::tuple: value = static_cast<float>(settings.tuple); break;
            case ParameterId::triplet: value = settings.triplet ? 1.0f : 0.0f; break;
            case ParameterId::flavor: value = static_cast<float>(settings.flavor); break;
        }
    }
    return values;
}

// The values a natural-unit front end starts with.
constexpr NaturalValues naturalDefaults() {
    NaturalValues values{};
    for (const ParameterDeclaration& p : kParameters)
        values[indexOf(p.id)] = static_cast<float>(p.naturalDefault);
    return values;
}

}  // namespace tw3
