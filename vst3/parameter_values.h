#pragma once

// The parameters as a VST 3 host sees them, made from the shared declarations, the VST 2 effect's
// normalised conversions and the host texts (engine/parameter_texts.h): the value the plug-in
// holds for a host's double, the plain values hosts show and automate, and the texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/parameter_texts.h"

namespace tw3::vst3 {

// The parameters in the order a host lists them, by ID: the five clock parameters, Follow host
// and Bypass.
inline constexpr std::array<uint32_t, 7> kListedIds = {
    0, 1, 2, 3, 4, hostIdOf(SwitchId::followHost), hostIdOf(SwitchId::bypass)};
inline constexpr uint32_t kListedParameterCount = static_cast<uint32_t>(kListedIds.size());

// The ID of the parameter listed at `index`, or none.
constexpr std::optional<uint32_t> listedIdAt(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(kListedParameterCount)) return std::nullopt;
    return kListedIds[static_cast<std::size_t>(index)];
}

// The parameter a host means by `id`, or none for an ID no listed parameter has.
constexpr std::optional<uint32_t> listedParameterAt(int64_t id) {
    for (const uint32_t listed : kListedIds)
        if (id == static_cast<int64_t>(listed)) return listed;
    return std::nullopt;
}

std::string_view titleOf(uint32_t id);

// Where a new instance starts.
float initialValueOf(uint32_t id);

// What the plug-in keeps of a host's normalised value: for a clock parameter the nearest 32-bit
// float within 0..1, which is also what the saved state holds (below 0 counts as 0, above 1 as 1,
// a value that is not a number as the initial value); for a switch 0 or 1, on from one half.
float heldValueOf(uint32_t id, double normalised);

// The plain value of a stepped parameter is the whole number the engine plays (Count index,
// Tuple, 0/1 for Triplet and the switches); Flavor's and Tempo's plain value is the held value
// (Tempo's as it was while it was continuous: projects keep plain values). The two conversions
// agree: the normalised value of a plain value (the nearest step for a stepped one) gives that
// plain value back.
double plainValueOf(uint32_t id, double normalised);
double normalisedOfPlain(uint32_t id, double plain);

}  // namespace tw3::vst3
