#pragma once

// What a VST 3 or CLAP host lists for each of its seven parameters (the five clock parameters,
// then Follow host and Bypass, numbered as switch_parameters.h numbers them): the steps it draws,
// the unit it shows beside a value, the text of every value and the value of every text. The
// normalised values are the VST 2 effect's (normalised_parameters.h), so automation and states
// mean the same in every format; only what a host shows differs from the VST 2 displays. Not for
// the audio thread: the texts are built strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/parameters.h"
#include "engine/switch_parameters.h"

namespace tw3 {

inline constexpr uint32_t kHostParameterCount = kParameterCount + kSwitchCount;

// The whole-number steps across 0..1: Tempo 200 (one a bpm, 40..240), Count 32, Tuple 16, Triplet
// and the switches 1; Flavor and an ID that is no parameter's 0 (continuous). Step k of N is the
// normalised value k / N, and it plays the step's whole number.
int32_t hostStepCount(uint32_t hostId);

// The whole number a stepped parameter plays at a value a host holds (any float: outside 0..1 or
// not a number it counts as the engine counts it): bpm, Count index, Tuple, 0/1 for Triplet (on
// where the engine plays the shuffle) and the switches. 0 for Flavor.
int32_t hostWholeValueOf(uint32_t hostId, float held);

// The whole number of step 0: 40 for Tempo, 0 for the rest.
int32_t hostLowestWholeValue(uint32_t hostId);

// The unit a host shows beside a value: "bpm" for Tempo, "th note" for Tuple, empty otherwise.
std::string_view hostUnitOf(uint32_t hostId);

// Whether a text carries its unit (for hosts that show no unit of their own, such as CLAP's) or
// leaves it to the host (VST 3's units field).
enum class UnitInText : bool {
    no,
    yes,
};

// The text of a value a host holds: Tempo "120" or "120 bpm", Count its name ("6 (3+3)",
// "0 (no downbeat)"), Tuple "0".."16" (or "4 th note"), Triplet and the switches "Off"/"On",
// Flavor with as many decimals as the value needs, up to six ("0", "0.5", "0.123457", "1").
// Empty for an ID that is no parameter's.
std::string hostTextOf(uint32_t hostId, float held, UnitInText unit = UnitInText::no);

// The normalised value a text names: every text hostTextOf gives, with or without its unit, and a
// plain number (bpm, Count index, Tuple, 0/1 for the switches, Flavor's value); for a stepped
// parameter its step k / N, for Flavor the float nearest the number. Spaces around the text and
// before the unit are ignored, and Off, On and the units may come in any case. Anything else names
// no value.
std::optional<double> hostValueOfText(uint32_t hostId, std::string_view text);

}  // namespace tw3
