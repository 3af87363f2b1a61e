#pragma once

// Turns a value in a musician's units into the normalised value that makes the plug-in's own
// display show it. The plug-in is asked, not modelled: the search reads the display back through
// effGetParamDisplay, so it holds for whatever mapping the plug-in uses, as long as its display
// grows with the normalised value.

#include <optional>
#include <string>

#include "tools/hosted_effect.h"

namespace tw3::render {

struct DisplayMatch {
    float normalised;     // the value to set
    std::string display;  // what the plug-in shows for it
};

// The number a display text shows. An empty text reads as 0: a plug-in built on the usual text
// helpers shows nothing for an integer 0. Not a number: nullopt.
std::optional<double> displayedNumber(const std::string& text);

// Finds a normalised value in 0..1 whose display shows `wanted`. Of all the values that do, it
// takes 0 or 1 when the run of them reaches an end of the range, else its middle for a whole
// number (safe from rounding on either side) and its lowest value for a fraction (nearest to the
// number asked for). Leaves the parameter at the value found, or as it was when none is found,
// and then explains in `refusal` what the plug-in can show instead.
std::optional<DisplayMatch> findDisplayedValue(HostedEffect& effect, VstInt32 index, double wanted,
                                               std::string& refusal);

}  // namespace tw3::render
