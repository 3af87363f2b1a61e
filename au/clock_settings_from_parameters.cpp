/*
 * Turns raw host values into integers and doubles the engine can take, testing for NaN first, then
 * clamping, then casting.
 */
#include "au/clock_settings_from_parameters.h"

#include "au/parameters.h"
#include "engine/clock_limits.h"

namespace {

double InRange(AudioUnitParameterValue value, AudioUnitParameterValue fallback, double lowest,
               double highest) {
    // Only NaN differs from itself. It must go before the two comparisons, as both are false for
    // NaN and would let it through; an infinity is simply clamped to one end.
    const double v = static_cast<double>(value != value ? fallback : value);
    if (v < lowest) return lowest;
    if (v > highest) return highest;
    return v;
}

}  // namespace

tw3::ClockSettings ClockSettingsFromParameters(const ParameterValues& values) {
    tw3::ClockSettings settings;
    settings.tempo =
        static_cast<int32_t>(InRange(values.tempo, kDefaultTempo, tw3::kTempoMin, tw3::kTempoMax));
    settings.countIndex = static_cast<int32_t>(
        InRange(values.count, kDefaultCount, tw3::kCountIndexMin, tw3::kCountIndexMax));
    settings.tuple = InRange(values.tuple, kDefaultTuple, tw3::kTupleMin, tw3::kTupleMax);
    settings.triplet = values.triplet > 0.0f;
    settings.flavor = InRange(values.flavor, kDefaultFlavor, tw3::kFlavorMin, tw3::kFlavorMax);
    return settings;
}
