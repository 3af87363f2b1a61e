#pragma once

// What a normalised front end (VST 2, VST 3) shows for a parameter: the display text of the value
// the engine plays and the label beside it. Both formats show the same texts, so a project moved
// from one to the other reads the same.

#include <array>

#include "engine/parameters.h"

namespace tw3 {

// The longest text a VST 2 host takes for a parameter's display or label.
inline constexpr int kParameterTextLength = 8;

struct ParameterText {
    std::array<char, kParameterTextLength + 1> chars{};  // NUL-terminated, NUL-padded
    const char* c_str() const { return chars.data(); }
};

// `usable` is the value after usableNormalised. Stepped parameters show the engine's whole
// number, with nothing at all for 0 (a parameter at its lowest step shows nothing); Flavor shows
// as many decimals as fit, cut off rather than rounded: 0.5 is "0.500000", 0.7f is "0.699999".
ParameterText displayTextOf(ParameterId id, float usable);

// "bpm" for Tempo, the pulses per bar the engine plays for Count, "th note" for Tuple, nothing for
// Triplet and Flavor.
ParameterText labelOf(ParameterId id, float usable);

}  // namespace tw3
