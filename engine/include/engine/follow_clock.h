#pragma once

// The click that follows the host's transport: tempo, bar lines and position come from the host,
// the voice and the output stage are the free-running click's own. Free mode
// (planBlock + renderClockBlock) is untouched by anything here.

#include <cstdint>

#include "engine/clock_settings.h"
#include "engine/clock_state.h"
#include "engine/dither_noise.h"
#include "engine/host_time.h"

namespace tw3 {

// What the follow mode carries from block to block besides the engine state: the anchor that
// ties the host's position to frames, and the last pulse that began. Plain numbers only.
struct FollowClock {
    // Filled in by the implementation; zero-initialised by resetFollowClock.
    bool anchored;
    double anchorPosition;  // quarter notes at the anchor frame
    double anchorTempo;     // quarter notes per minute from the anchor on
    double framesSinceAnchor;
    bool rolling;           // the transport rolled in the last stretch
    double lastOnsetPulse;  // position (quarter notes) of the last pulse that began, to fire none
                            // twice

    bool operator==(const FollowClock&) const = default;
};

// A fresh follow clock: no anchor, nothing fired. Called with every reset of the engine state.
void resetFollowClock(FollowClock& follow);

// Renders `frames` frames under the host's time, `time` holding at the first of them. A host that
// tells of a change inside a block (a tempo event, a new position) gets one call per stretch.
// `settings` are the block's clock settings; their tempo is ignored while the host gives one. A
// time with `playing` and no position runs on from the last anchor (hosts that send their
// position only when it changes). Cannot fail; allocates nothing.
template <typename Noise = DoubleNoise>
void renderFollowBlock(ClockState& state, FollowClock& follow, const ClockSettings& settings,
                       double sampleRate, const HostTime& time, float* left, float* right,
                       uint32_t frames);
void renderFollowBlock(ClockState& state, FollowClock& follow, const ClockSettings& settings,
                       double sampleRate, const HostTime& time, double* left, double* right,
                       uint32_t frames);

extern template void renderFollowBlock<DoubleNoise>(ClockState&, FollowClock&, const ClockSettings&,
                                                    double, const HostTime&, float*, float*,
                                                    uint32_t);
extern template void renderFollowBlock<ExtendedNoise>(ClockState&, FollowClock&,
                                                      const ClockSettings&, double, const HostTime&,
                                                      float*, float*, uint32_t);

}  // namespace tw3
