#pragma once

// What a host lists for each Count index: the pulses per bar and, where marks split the bar, how
// the groups run, e.g. "6 (3+3)". One table for every front end and the render tool, read from
// the count map and the accent patterns. Not for the audio thread: the texts are built strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw3 {

// The pulses from one marked pulse to the next, as in "3+3", "6" for a bar of one group; empty
// for index 0 (no bar) and outside 0..32.
std::string countGrouping(int32_t countIndex);

// "0 (no downbeat)", "3", "6 (3+3)", ...; empty outside 0..32.
std::string countName(int32_t countIndex);

// The index a text names: one of the names above, or a plain whole number 0..32 (the index).
// Surrounding spaces are ignored; anything else names no index.
std::optional<int32_t> countIndexFromName(std::string_view text);

}  // namespace tw3
