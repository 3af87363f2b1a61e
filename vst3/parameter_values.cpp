#include "vst3/parameter_values.h"

#include <cmath>

#include "engine/clock_limits.h"
#include "engine/normalised_parameters.h"

namespace tw3::vst3 {

std::string_view titleOf(uint32_t id) {
    if (const std::optional<SwitchId> s = switchAt(id)) return declarationOf(*s).name;
    if (const std::optional<ParameterId> p = parameterAt(id)) return declarationOf(*p).name;
    return {};
}

float initialValueOf(uint32_t id) {
    if (const std::optional<SwitchId> s = switchAt(id))
        return switchValue(declarationOf(*s).initial);
    if (const std::optional<ParameterId> p = parameterAt(id))
        return declarationOf(*p).normalisedInitial;
    return 0.0f;
}

float heldValueOf(uint32_t id, double normalised) {
    const auto initial = static_cast<double>(initialValueOf(id));
    const auto held = static_cast<float>(clampWithFallback(normalised, initial, 0.0, 1.0));
    if (const std::optional<SwitchId> s = switchAt(id)) return switchValue(switchIsOn(*s, held));
    return held;
}

namespace {

// Tempo was a continuous control before it was stepped, and hosts keep plain values in projects
// (a track's automation, a control's saved position): its plain value stays the held value, so
// that every project saved before means the same bpm.
bool plainIsHeldValue(uint32_t id) {
    return hostStepCount(id) == 0 || id == indexOf(ParameterId::tempo);
}

}  // namespace

double plainValueOf(uint32_t id, double normalised) {
    const float held = heldValueOf(id, normalised);
    if (plainIsHeldValue(id)) return static_cast<double>(held);
    return static_cast<double>(hostWholeValueOf(id, held));
}

double normalisedOfPlain(uint32_t id, double plain) {
    const int32_t steps = hostStepCount(id);
    if (plainIsHeldValue(id)) return static_cast<double>(heldValueOf(id, plain));
    const auto lowest = static_cast<double>(hostLowestWholeValue(id));
    const double initialPlain = plainValueOf(id, static_cast<double>(initialValueOf(id)));
    const double whole =
        std::floor(clampWithFallback(plain, initialPlain, lowest, lowest + steps) + 0.5);
    return (whole - lowest) / static_cast<double>(steps);
}

}  // namespace tw3::vst3
