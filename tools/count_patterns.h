#pragma once

// The bar layouts behind the Count parameter, as the engine's tables document them: pulses per
// bar and how the marked pulses group the bar.

#include <string>
#include <vector>

namespace tw3::render {

struct CountPattern {
    int index;             // Count, 0..32
    int pulses;            // pulses per bar
    std::string grouping;  // pulses from one marked pulse to the next, as in "3+3"; "-" for none
    std::string levels;    // click level of each marked pulse, downbeat first, as in "0.9 0.9"
};

std::vector<CountPattern> countPatterns();

}  // namespace tw3::render
