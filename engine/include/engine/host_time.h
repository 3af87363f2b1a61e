#pragma once

#include <cstdint>

namespace tw3 {

// What a host says of its musical time at the first frame of a block (or of a stretch of one,
// where a host tells of a change inside the block), in quarter notes. A front end fills it from
// its own host interface; each field counts only where its flag says the host gave it.
struct HostTime {
    bool playing = false;  // the transport rolls

    bool hasPosition = false;
    double position = 0.0;  // musical position of the frame, quarter notes

    bool hasTempo = false;
    double tempo = 0.0;  // quarter notes per minute, fractional

    bool hasBarStart = false;
    double barStart = 0.0;  // position of the current bar's first beat, quarter notes

    bool hasMeter = false;
    double meterNumerator = 4.0;    // beats per bar
    double meterDenominator = 4.0;  // note value of one beat: 4 a quarter, 8 an eighth

    bool operator==(const HostTime&) const = default;
};

}  // namespace tw3
