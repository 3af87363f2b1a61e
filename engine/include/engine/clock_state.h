#pragma once

#include <cstdint>

namespace tw3 {

// Entries of the per-pulse tables and of the count map. Pulse numbers run 0..32, so 33 and 34
// are never read; the tables keep them so that every count map entry has its own slot.
inline constexpr int kTableSize = 35;

// Count index -> pulses per bar. Several indices share a count and differ in accent pattern.
inline constexpr int32_t countMap[kTableSize] = {
    0,  1,  2,  3,  4,  5, 6, 7, 8, 9, 10, 11,  // 0..11: the index itself
    11, 11, 11,                                 // 12..14
    13, 16, 13, 13,                             // 15, 16, 17, 18
    17, 17, 17, 17,                             // 19..22
    19, 24, 19, 19, 19,                         // 23, 24, 25..27
    23, 23, 23, 23,                             // 28..31
    32, 32, 32,                                 // 32 (33, 34 unused)
};

// The engine's running state, one per plug-in instance: plain numbers and fixed tables only.
struct ClockState {
    double phase;                  // click oscillator phase, radians, 0..2pi
    double sampleCount;            // frames since the sounding pulse began
    double envelope;               // click level, and at once the phase step per frame
    int32_t pulse;                 // sounding pulse, 1..count; 0 until the first boundary
    double accent[kTableSize];     // level per pulse number
    double onset[kTableSize];      // click start within the pulse, frames after its start
    int32_t countMap[kTableSize];  // copy of tw3::countMap, set by the reset
    int32_t lastTempo;             // tempo of the cached tone search; 0: none since the reset
    double tone;                   // tempo-dependent timbre, 0..0.75
    double swing;                  // swing amount from the last tone search
    uint32_t ditherL;              // left noise generator, never 0
    uint32_t ditherR;              // right noise generator, never 0

    bool operator==(const ClockState&) const = default;
};

// A source of pseudo-random values from 0 up to at most 2^31 - 1, like the C library's rand.
using RandomSource = int (*)();

// The C library's rand: the seeds follow its own sequence, and nothing here seeds it.
int libraryRand();

// One noise seed: the draw negated in 32-bit two's complement, drawing again while the result is
// below 16386 (only a draw of 0 gives that, and a state of 0 would stay 0 for good).
uint32_t drawDitherSeed(RandomSource draw);

// Puts the reset values into every field and draws the left, then the right seed.
void resetClockState(ClockState& state, RandomSource draw);
void resetClockState(ClockState& state);

}  // namespace tw3
