#pragma once

// The engine run directly, one state from a reset on: what the plug-in must play, block by block
// as a host drives it, in double precision (which carries no noise).

#include <cstddef>
#include <vector>

#include "engine/clock_settings.h"
#include "engine/clock_state.h"

namespace tw3::vsthost {

class ReferenceEngine {
public:
    ReferenceEngine();
    // The next `frames` frames of the left channel at `settings` (the right one is the same).
    std::vector<double> render(const ClockSettings& settings, double sampleRate, std::size_t frames,
                               std::size_t blockSize = 512);

private:
    ClockState state;
};

// `frames` frames of a fresh reference engine at fixed settings.
std::vector<double> referenceClick(const ClockSettings& settings, double sampleRate,
                                   std::size_t frames, std::size_t blockSize = 512);

// The settings a new plug-in instance plays: 80 bpm, count index 6, tuple 3, no triplet, flavor
// 0.5, as the host sees them on its displays.
ClockSettings initialSettings();

}  // namespace tw3::vsthost
