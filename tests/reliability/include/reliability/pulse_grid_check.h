#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/clock_state.h"

namespace tw3::reliability {

// After `totalFrames` frames of pulses floor(period) + 1 frames long (the first one frame
// shorter), the clock has crossed totalFrames / pulseFrames boundaries and stands that many
// frames into the current pulse, with its envelope and phase still finite.
inline void expectOnThePulseGrid(const ClockState& state, uint64_t boundaries, uint64_t totalFrames,
                                 double pulseFrames) {
    const auto pulse = static_cast<uint64_t>(pulseFrames);
    EXPECT_EQ(boundaries, totalFrames / pulse);
    EXPECT_EQ(state.sampleCount, static_cast<double>(totalFrames % pulse));
    EXPECT_TRUE(std::isfinite(state.phase) && std::isfinite(state.envelope));
}

}  // namespace tw3::reliability
