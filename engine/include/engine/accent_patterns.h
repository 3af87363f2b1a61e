#pragma once

#include <cstdint>

namespace tw3 {

// One marked pulse of a bar: the first pulse of a group sounds on time at a fixed level.
struct AccentMark {
    int32_t pulse;
    double level;
};

// The groups of one count index after the bar's first (pulse 1 is the downbeat of every count
// index above 0 and is marked separately). Unused marks have pulse 0.
struct AccentPattern {
    int32_t markCount;
    AccentMark marks[6];
};

// Marks per count index 0..32; indices 0 to 3 have none beyond the downbeat.
extern const AccentPattern accentPatterns[33];

}  // namespace tw3
