#pragma once

// The seven parameters as a CLAP host sees them, in plain values: Tempo in bpm, the Count index,
// Tuple, Triplet, Flavor, Follow host and Bypass, with the IDs and texts the VST 3 front end
// gives them (engine/parameter_texts.h). The plug-in holds the VST 3's normalised values, so
// that its state is the VST 3's bytes and plays the same; a stepped parameter's plain value is
// the whole number its held value plays, Flavor's is the held value itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clap_extensions.h"
#include "engine/parameter_texts.h"

namespace tw3::clap {

// One held value per host ID: the five normalised clock values, then the switches (0 or 1).
using HeldValues = std::array<float, kHostParameterCount>;

// What a new instance holds.
HeldValues initialHeldValues();

// The host ID of a listed parameter, or none for an ID outside 0..6.
std::optional<uint32_t> parameterOf(clap_id id);

// Name, flags, range and default, as get_info hands them out.
clap_param_info_t infoOf(uint32_t hostId);

// The held value of a plain value: a stepped parameter's whole number (truncated toward zero,
// within its range) as its step of the normalised range, Flavor's nearest float within 0..1. A
// value that is not a number counts as the parameter's initial value.
float heldOfPlain(uint32_t hostId, double plain);

// The plain value a held value plays: what get_value reports.
double plainOfHeld(uint32_t hostId, float held);

// The text of a plain value, with its unit ("120 bpm", "6 (3+3)", "Off", "0.5"): CLAP hosts
// show no unit of their own.
std::string textOfPlain(uint32_t hostId, double plain);

// The plain value a text names: every text textOfPlain gives, with or without the unit, and a
// plain number. None for a text that names no value.
std::optional<double> plainOfText(uint32_t hostId, std::string_view text);

}  // namespace tw3::clap
