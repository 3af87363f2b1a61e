/*
 * Turns parameter values within 0..1 into clock settings, mostly by scaling and cutting off the
 * fraction. The block conversion passes each value through usableNormalised before the single
 * conversions see it.
 */
#include "engine/normalised_parameters.h"

namespace tw3 {

int32_t tempoOf(float tempo) {
    // 0.5 gives 40 + 100 = 140, and 1.0 gives 40 + 200 = 240.
    return 40 + static_cast<int32_t>(static_cast<double>(tempo) * 200.99);
}

int32_t countIndexOf(float count) {
    return static_cast<int32_t>(static_cast<double>(count) * 32.99);
}

int32_t tupleOf(float tuple) { return static_cast<int32_t>(static_cast<double>(tuple) * 16.99); }

int32_t tripletDisplayOf(float triplet) {
    return static_cast<int32_t>(static_cast<double>(triplet) * 1.99);
}

// Turns on above about 0.2513; the displayed number becomes 1 only from about 0.5025.
bool tripletOf(float triplet) { return static_cast<double>(triplet) * 1.99 > 0.5; }

ClockSettings clockSettingsFromNormalised(const NormalisedValues& values) {
    const auto usable = [&values](ParameterId id) {
        return usableNormalised(id, values[indexOf(id)]);
    };
    ClockSettings settings;
    settings.tempo = tempoOf(usable(ParameterId::tempo));
    settings.countIndex = countIndexOf(usable(ParameterId::count));
    settings.tuple = static_cast<double>(tupleOf(usable(ParameterId::tuple)));
    settings.triplet = tripletOf(usable(ParameterId::triplet));
    settings.flavor = static_cast<double>(usable(ParameterId::flavor));
    return settings;
}

}  // namespace tw3
