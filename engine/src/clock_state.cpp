/*
 * Puts a clock's state back to its start: position, envelope, pulse and tables cleared, the count
 * map copied in, and two noise seeds drawn, left before right.
 */
#include "engine/clock_state.h"

#include <cstdlib>

namespace tw3 {

int libraryRand() { return std::rand(); }

uint32_t drawDitherSeed(RandomSource draw) {
    constexpr uint32_t kLowestSeed = 16386;
    for (;;) {
        const uint32_t seed = 0u - static_cast<uint32_t>(draw());
        // A draw of 0 gives seed 0, which an xorshift generator can't leave, so it is redrawn; 1
        // gives 4294967295.
        if (seed >= kLowestSeed) return seed;
    }
}

void resetClockState(ClockState& state, RandomSource draw) {
    state.phase = 0.0;
    state.sampleCount = 0.0;
    state.envelope = 0.0;
    state.pulse = 0;
    for (int i = 0; i < kTableSize; ++i) {
        state.accent[i] = 0.0;
        state.onset[i] = 0.0;
        state.countMap[i] = countMap[i];
    }
    state.lastTempo = 0;
    state.tone = 0.0;
    state.swing = 0.0;
    state.ditherL = drawDitherSeed(draw);
    state.ditherR = drawDitherSeed(draw);
}

void resetClockState(ClockState& state) { resetClockState(state, &libraryRand); }

}  // namespace tw3
