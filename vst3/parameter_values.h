#pragma once

// The parameters as a VST 3 host sees them, made from the shared declarations, the VST 2 effect's
// normalised conversions and the host texts (engine/parameter_texts.h): the value the plug-in
// holds for a host's double, the plain values hosts show and automate, and the texts. A host's
// parameter ID is its index in the list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/parameter_texts.h"

namespace tw3::vst3 {

// The parameters in the order a host lists them, by ID: the five clock parameters, Follow host,
// Bypass.
inline constexpr uint32_t kListedParameterCount = kParameterCount;

// The parameter a host means by `id` (or index), or none.
constexpr std::optional<uint32_t> listedParameterAt(int64_t id) {
    if (id < 0 || id >= static_cast<int64_t>(kListedParameterCount)) return std::nullopt;
    return static_cast<uint32_t>(id);
}

std::string_view titleOf(uint32_t id);

// Where a new instance starts.
float initialValueOf(uint32_t id);

// What the plug-in keeps of a host's normalised value: for a clock parameter the nearest 32-bit
// float within 0..1, which is also what the saved state holds (below 0 counts as 0, above 1 as 1,
// a value that is not a number as the initial value); for a switch 0 or 1, on from one half.
float heldValueOf(uint32_t id, double normalised);

// The plain value of a stepped parameter is the whole number the engine plays (bpm, Count index,
// Tuple, 0/1 for Triplet and the switches), so that hosts draw Tempo from 40 to 240 in whole
// bpm; Flavor's plain value is its held value. The two conversions agree: the normalised value of
// a plain value (the nearest step for a stepped one) gives that plain value back.
double plainValueOf(uint32_t id, double normalised);
double normalisedOfPlain(uint32_t id, double plain);

}  // namespace tw3::vst3
