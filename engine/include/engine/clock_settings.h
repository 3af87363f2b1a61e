#pragma once

#include <cstdint>

namespace tw3 {

// The five settings of one block, in natural units. A front end builds it afresh at the start of
// every render call from its parameters; nothing keeps it between blocks.
struct ClockSettings {
    int32_t tempo = 120;     // beats (quarter notes) per minute, 40..240
    int32_t countIndex = 4;  // bar layout, 0..32: pulses per bar and accent pattern
    double tuple = 4.0;      // note value of one pulse, 0..16 (4: one pulse per beat)
    bool triplet = false;    // shuffle the unmarked even pulses by about a third of a pulse
    double flavor = 0.5;     // 0..1: swing amount, accent depth and gate length

    bool operator==(const ClockSettings&) const = default;
};

}  // namespace tw3
