#include "engine/natural_parameters.h"

namespace tw3 {

double usableNaturalValue(ParameterId id, float value) {
    const ParameterDeclaration& p = declarationOf(id);
    // Tested before widening: widening a signalling NaN raises the invalid-operation flag.
    if (isNotANumber(value)) return p.naturalDefault;
    return clampWithFallback(static_cast<double>(value), p.naturalDefault, p.minimum, p.maximum);
}

ClockSettings clockSettingsFromNatural(const NaturalValues& values) {
    const auto valueOf = [&values](ParameterId id) { return values[indexOf(id)]; };
    ClockSettings settings;
    settings.tempo =
        static_cast<int32_t>(usableNaturalValue(ParameterId::tempo, valueOf(ParameterId::tempo)));
    settings.countIndex =
        static_cast<int32_t>(usableNaturalValue(ParameterId::count, valueOf(ParameterId::count)));
    settings.tuple = usableNaturalValue(ParameterId::tuple, valueOf(ParameterId::tuple));
    // Compared only once usable: an ordered comparison with NaN raises the invalid-operation flag.
    settings.triplet =
        usableNaturalValue(ParameterId::triplet, valueOf(ParameterId::triplet)) > 0.0;
    settings.flavor = usableNaturalValue(ParameterId::flavor, valueOf(ParameterId::flavor));
    return settings;
}

}  // namespace tw3
