#pragma once

// The click that follows the host's transport: tempo, bar lines and position come from the host,
// the voice and the output stage are the free-running click's own. Free mode
// (planBlock + renderClockBlock) is untouched by anything here.
//
// The host's grid: pulse j of a host bar begins at the bar's start plus j / m quarter notes, with
// m = max(tuple * 0.25, 0.125); its number in the Count's pattern is (j mod count) + 1, so every
// host bar line is pulse 1 and the pattern wraps every count pulses (count 0: every pulse is
// pulse 1). The voice never ends a pulse here: only the grid begins one, on the frame
// floor(x + 0.5) where x is the pulse's exact frame, and its gate opens on the first frame after
// x plus the pulse's onset, as a free pulse's opens after its boundary plus its onset.
//
// Hosts round the positions they send (to 1/1920 of a beat), so the clock anchors to the host's
// position where the transport starts, after a jump and on a change of tempo or rate, and places
// the pulses between anchors by the frames played. A host position that departs from that by more
// than kFollowPositionTolerance is a jump (a loop, a locate): a new start.

#include <cstdint>

#include "engine/block_plan.h"
#include "engine/clock_settings.h"
#include "engine/clock_state.h"
#include "engine/dither_noise.h"
#include "engine/host_time.h"

namespace tw3 {

// Host tempos (quarter notes per minute) are brought into this range; no host goes beyond it, and
// within it every pulse is at least 15 frames long and every count of frames stays exact.
inline constexpr double kFollowTempoMin = 1.0;
inline constexpr double kFollowTempoMax = 1000.0;

// Host positions and bar starts (quarter notes) are brought into -kFollowPositionLimit ..
// kFollowPositionLimit: 2^31 quarter notes, four years at 1000 per minute.
inline constexpr double kFollowPositionLimit = 2147483648.0;

// How far (quarter notes) a host's position may lie from the clock's own before it counts as a
// jump: above twice the largest rounding error of a host that rounds to 1/1920 of a half-note
// beat (1/1920 quarter note; Ardour rounds to 1/1920 of the meter's beat), and below anything a
// locate or a loop makes. 1/512 quarter note is 47 frames at 120 bpm and 48 kHz.
inline constexpr double kFollowPositionTolerance = 1.0 / 512.0;

// A meter's parts count within 1..kFollowMeterPartMax; a host meter outside it (zero, negative,
// not a number) leaves the last good meter in place, 4/4 before any.
inline constexpr double kFollowMeterPartMax = 256.0;

// What the follow mode carries from block to block besides the engine state: the anchor that
// ties the host's position to frames, the host's bar grid and the last pulse that began. Plain
// numbers only. A value-initialised clock is a fresh one (as resetFollowClock leaves it).
struct FollowClock {
    bool anchored = false;          // an anchor ties positions to frames
    bool rolling = false;           // the transport rolled in the last stretch
    bool ownsPulse = false;         // the sounding pulse began on the grid
    bool nextKnown = false;         // next* below hold the first grid pulse after lastPulse
    double anchorPosition = 0.0;    // quarter notes at the anchor frame
    double anchorTempo = 0.0;       // quarter notes per minute from the anchor on
    double anchorRate = 0.0;        // sample rate from the anchor on
    double framesPerQuarter = 0.0;  // at the anchor's tempo and rate
    double quartersPerFrame = 0.0;
    double framesSinceAnchor = 0.0;  // frames played since the anchor, whole numbers
    double barOrigin = 0.0;          // a host bar line, quarter notes
    bool barLineKnown = false;       // lastBarLine holds the last bar line checked at barLength
    double lastBarLine = 0.0;
    double barLength = 4.0;       // quarter notes per host bar
    double meterNumerator = 4.0;  // the host meter that barLength comes from
    double meterDenominator = 4.0;
    double pulsesPerQuarter = 0.0;  // the grid's m
    double lastPulse = 0.0;         // position of the last pulse that began
    double pulseOffset = 0.0;       // the sounding pulse's exact frame minus its first frame
    double nextPulse = 0.0;         // position of the next grid pulse
    double nextPulseExact = 0.0;    // its exact frame since the anchor
    double nextPulseFrame = 0.0;    // the frame since the anchor it begins on
    int32_t nextPulseIndex = 0;     // its index within its bar, from 0
    double voiceCount = 0.0;        // the voice's sample count and pulse as this clock left them,
    int32_t voicePulse = -1;        // to tell its own pulse from one a reset or free mode began
    double soundingOnset = 0.0;     // the sounding grid pulse's onset as planned, before its offset
    bool planKnown = false;         // plan holds the last block's plan, still in the state's tables
    BlockPlan plan{};               // with a period no count reaches: only the grid ends pulses
    ClockSettings planSettings{};   // what it was made from
    double planTempo = 0.0;
    double planRate = 0.0;
    int32_t planToneTempo = 0;
    double planOnset0 = 0.0;  // entry 0 of the onsets as it left it

    bool operator==(const FollowClock&) const = default;
};

// A fresh follow clock: no anchor, nothing fired, 4/4. Called with every reset of the engine
// state. (A clock that finds the voice where it did not leave it, after a reset or free-mode
// blocks, starts afresh by itself, so a front end may switch modes at any block.)
void resetFollowClock(FollowClock& follow);

// Renders `frames` frames under the host's time, `time` holding at the first of them. A host that
// tells of a change inside a block (a tempo event, a new position) gets one call per stretch.
// `settings` are the block's clock settings; their tempo is ignored while the host gives one. A
// time with `playing` and no position runs on from the last anchor (hosts that send their
// position only when it changes); one that never gave a position starts from a bar line. Not
// playing: no pulse begins, a sounding click runs its gate and decay out. Cannot fail; allocates
// nothing; any HostTime is safe.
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
