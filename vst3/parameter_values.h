#pragma once

// The five parameters as a VST 3 host sees them, made from the shared declaration and the VST 2
// effect's normalised conversions: which ones step and how many steps they have, the value the
// plug-in holds for a host's double, the plain values hosts show and automate, and the texts.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/normalised_display.h"
#include "engine/parameters.h"

namespace tw3::vst3 {

// Count, Tuple and Triplet play whole numbers, so hosts get their steps: as many as the whole
// values the conversion gives across 0..1, less one (32, 16 and 1, a switch). Tempo and Flavor
// turn like the VST 2 effect's knobs: 0, continuous.
int32_t stepCountOf(ParameterId id);

// What the plug-in keeps of a host's normalised value: the nearest 32-bit float within 0..1,
// which is also what the saved state holds. Below 0 counts as 0, above 1 as 1, and a value that
// is not a number as the parameter's initial value.
float heldValueOf(ParameterId id, double normalised);

// The plain value of a stepped parameter is the whole number the engine plays (and the display
// shows); a continuous one's plain value is its held value. The two conversions agree: the
// normalised value of a plain value gives that plain value back.
double plainValueOf(ParameterId id, double normalised);
double normalisedOfPlain(ParameterId id, double plain);

// The display text of a held value: the VST 2 effect's display.
ParameterText displayOf(ParameterId id, float held);

// The normalised value whose display is `text`: the step for a stepped parameter, the middle of
// the run of values that show it for Tempo, and the float nearest the decimal for Flavor. None
// for a text that no value shows.
std::optional<double> normalisedOfText(ParameterId id, std::string_view text);

// The unit a host shows beside the value: the VST 2 effect's label where it is the same across
// the whole range ("bpm", "th note"), empty where the label follows the value (Count's pulses
// per bar) or is empty.
ParameterText unitsOf(ParameterId id);

}  // namespace tw3::vst3
