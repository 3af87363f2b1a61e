#pragma once

// The five parameters of the click, declared once for every front end: their order, names,
// natural ranges, where each front end starts, and how a value is stepped. Front ends that speak
// natural units (Audio Unit, LV2) and those that speak normalised 0..1 values (VST 2, VST 3)
// derive everything they tell a host from this table.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/clock_limits.h"

namespace tw3 {

// In the order hosts number them; the values are the hosts' parameter indices.
enum class ParameterId : uint32_t {
    tempo = 0,
    count = 1,
    tuple = 2,
    triplet = 3,
    flavor = 4,
};
inline constexpr uint32_t kParameterCount = 5;

// How a natural value is read: whole numbers, a switch, or a real number.
enum class ParameterStep {
    integer,
    toggle,
    continuous,
};

struct ParameterDeclaration {
    ParameterId id;
    std::string_view name;  // what hosts show
    double minimum;         // natural units
    double maximum;
    double naturalDefault;    // where a natural-unit front end starts; NaN counts as this
    float normalisedInitial;  // where a normalised front end starts; NaN counts as this
    ParameterStep step;
    std::string_view unit;  // the natural unit's symbol, empty where there is none
};

inline constexpr std::array<ParameterDeclaration, kParameterCount> kParameters = {{
    {ParameterId::tempo, "Tempo", kTempoMin, kTempoMax, 120.0, 0.2f, ParameterStep::integer, "bpm"},
    {ParameterId::count, "Count", kCountIndexMin, kCountIndexMax, 4.0, 0.2f, ParameterStep::integer,
     ""},
    {ParameterId::tuple, "Tuple", kTupleMin, kTupleMax, 4.0, 0.2f, ParameterStep::continuous, ""},
    {ParameterId::triplet, "Triplet", 0.0, 1.0, 0.0, 0.0f, ParameterStep::toggle, ""},
    {ParameterId::flavor, "Flavor", kFlavorMin, kFlavorMax, 0.5, 0.5f, ParameterStep::continuous,
     ""},
}};

constexpr uint32_t indexOf(ParameterId id) { return static_cast<uint32_t>(id); }

constexpr const ParameterDeclaration& declarationOf(ParameterId id) {
    return kParameters[indexOf(id)];
}

// The parameter a host means by `index`, or none for an index outside 0..4.
constexpr std::optional<ParameterId> parameterAt(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(kParameterCount)) return std::nullopt;
    return static_cast<ParameterId>(index);
}

// Every parameter in host order, for loops over all of them.
inline constexpr std::array<ParameterId, kParameterCount> kParameterIds = {
    ParameterId::tempo, ParameterId::count, ParameterId::tuple, ParameterId::triplet,
    ParameterId::flavor};

namespace detail {
constexpr bool tableIsInHostOrder() {
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        if (indexOf(kParameters[i].id) != i || indexOf(kParameterIds[i]) != i) return false;
        if (!(kParameters[i].minimum <= kParameters[i].naturalDefault &&
              kParameters[i].naturalDefault <= kParameters[i].maximum)) {
            return false;
        }
        if (!(0.0f <= kParameters[i].normalisedInitial && kParameters[i].normalisedInitial <= 1.0f))
            return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::tableIsInHostOrder(),
              "each entry sits at its own index and starts inside its range");

}  // namespace tw3
