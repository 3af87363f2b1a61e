#include "engine/follow_clock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/output_dither.h"

namespace tw3 {
namespace {

// The voice's period while the grid starts the pulses: no sample count ever passes it, so the
// voice never ends a pulse on its own, and the block loop's stretch counts stay finite.
constexpr double kNeverEnds = 1e300;

// A sample count past the gate of any pulse (onsets and gates stay far below 2^40 frames at every
// usable rate and tempo), and still exact to count on from for longer than any session.
constexpr double kSpentCount = 0x1p40;

// Two grid positions closer than this (quarter notes) are the same pulse: about two units of the
// last place at the largest position, far below any pulse.
constexpr double kSamePulse = 0x1p-20;

// Bit tests, so that a signalling NaN from a host raises nothing.
bool isFiniteValue(double value) {
    return (std::bit_cast<uint64_t>(value) & 0x7ff0000000000000u) != 0x7ff0000000000000u;
}

double clampValue(double value, double lowest, double highest) {
    if (value < lowest) return lowest;
    if (value > highest) return highest;
    return value;
}

bool isMeterPart(double value) {
    return isFiniteValue(value) && value >= 1.0 && value <= kFollowMeterPartMax;
}

// Ties position `position` to the frame that comes next, at `tempo` and `rate`.
void anchorAt(FollowClock& follow, double position, double tempo, double rate) {
    follow.anchored = true;
    follow.anchorPosition = position;
    follow.anchorTempo = tempo;
    follow.anchorRate = rate;
    follow.framesPerQuarter = (rate * 60.0) / tempo;
    follow.quartersPerFrame = tempo / (rate * 60.0);
    follow.framesSinceAnchor = 0.0;
    follow.nextKnown = false;
}

double positionNow(const FollowClock& follow) {
    return follow.anchorPosition + follow.framesSinceAnchor * follow.quartersPerFrame;
}

// The first grid pulse after lastPulse, and the frame it begins on. A bar's pulse that would begin
// within half a frame of the next bar line is left out: the bar line's pulse 1 takes its place.
void findNextPulse(FollowClock& follow) {
    const double length = follow.barLength;
    const double m = follow.pulsesPerQuarter;
    const double origin = follow.barOrigin;
    const double after = follow.lastPulse + kSamePulse;
    double merge = 0.5 * follow.quartersPerFrame;
    if (merge < 2.0 * kSamePulse) merge = 2.0 * kSamePulse;
    double bar = std::floor((after - origin) / length);
    double found = origin + (bar + 4.0) * length;
    double index = 0.0;
    for (int b = 0; b < 4; ++b, bar += 1.0) {
        const double line = origin + bar * length;
        const double nextLine = origin + (bar + 1.0) * length;
        double j = std::floor((after - line) * m);
        if (!(j >= 0.0)) j = 0.0;
        bool done = false;
        for (int t = 0; t < 3; ++t, j += 1.0) {
            const double p = line + j / m;
            if (!(p < nextLine - merge)) break;
            if (p > after) {
                found = p;
                index = j;
                done = true;
                break;
            }
        }
        if (done) break;
    }
    follow.nextPulse = found;
    follow.nextPulseIndex = static_cast<int32_t>(index);
    follow.nextPulseExact = (found - follow.anchorPosition) * follow.framesPerQuarter;
    follow.nextPulseFrame = std::floor(follow.nextPulseExact + 0.5);
    follow.nextKnown = true;
}

// Whether the plan rewrote the table entry of `pulse` (entries 0 and 1 always, the rest up to the
// count).
bool planWrote(int32_t pulse, int32_t count) { return pulse <= 1 || pulse <= count; }

// The sounding pulse's click, if its gate has not opened yet, never will: after a stop or a jump
// the grid alone says when the next click sounds. (The gate opens on the first frame whose count
// passes the onset.)
void dropPendingClick(ClockState& state) {
    if (!(state.sampleCount > state.onset[state.pulse])) state.sampleCount = kSpentCount;
}

template <typename Sample, typename Noise>
void renderStretch(ClockState& state, const BlockPlan& plan, Sample* left, Sample* right,
                   uint32_t frames) {
    if (frames == 0) return;
    if constexpr (std::is_same_v<Sample, double>) {
        renderClockBlock(state, plan, left, right, frames);
    } else {
        renderClockBlock<Noise>(state, plan, left, right, frames);
    }
}

// The bar grid from this stretch's host time: the meter where the host gives a usable one, the
// bar line where the host's bar start is plausible for its position, else bars counted from
// position 0. Positions within the tolerance of the grid as it stands leave it as it is, so a
// host's rounding never moves it.
void updateGrid(FollowClock& follow, const HostTime& time, bool hasPosition, double position,
                double pulsesPerQuarter) {
    if (time.hasMeter && isMeterPart(time.meterNumerator) && isMeterPart(time.meterDenominator) &&
        (time.meterNumerator != follow.meterNumerator ||
         time.meterDenominator != follow.meterDenominator)) {
        follow.meterNumerator = time.meterNumerator;
        follow.meterDenominator = time.meterDenominator;
        follow.barLength = (time.meterNumerator * 4.0) / time.meterDenominator;
        follow.barLineKnown = false;
        follow.nextKnown = false;
    }
    if (pulsesPerQuarter != follow.pulsesPerQuarter) {
        follow.pulsesPerQuarter = pulsesPerQuarter;
        follow.nextKnown = false;
    }
    if (!hasPosition) return;
    const double length = follow.barLength;
    double line = 0.0;
    if (time.hasBarStart && isFiniteValue(time.barStart)) {
        const double barStart =
            clampValue(time.barStart, -kFollowPositionLimit, kFollowPositionLimit);
        const double into = position - barStart;
        if (into >= -kFollowPositionTolerance && into < length + kFollowPositionTolerance) {
            line = barStart;
        }
    }
    // The same bar line as the last block's (a host sends it for a whole bar) needs no check.
    if (follow.barLineKnown && line == follow.lastBarLine) return;
    follow.barLineKnown = true;
    follow.lastBarLine = line;
    const double apart = line - follow.barOrigin;
    const double off = apart - std::floor(apart / length + 0.5) * length;
    if (!(std::fabs(off) <= kFollowPositionTolerance)) {
        follow.barOrigin = line;
        follow.nextKnown = false;
    }
}

template <typename Sample, typename Noise>
void followBlock(ClockState& state, FollowClock& follow, const ClockSettings& settings,
                 double hostRate, const HostTime& time, Sample* left, Sample* right,
                 uint32_t frames) {
    const double rate = usableSampleRate(hostRate);

    // A voice this clock did not leave as it is: a reset or free-mode blocks came between.
    if (!(follow.ownsPulse && state.sampleCount == follow.voiceCount &&
          state.pulse == follow.voicePulse)) {
        follow.ownsPulse = false;
        follow.rolling = false;
        follow.planKnown = false;
    }

    const bool hasPosition = time.hasPosition && isFiniteValue(time.position);
    const double hostPosition =
        hasPosition ? clampValue(time.position, -kFollowPositionLimit, kFollowPositionLimit) : 0.0;

    double tempo = 0.0;
    if (time.hasTempo && isFiniteValue(time.tempo) && time.tempo > 0.0) {
        tempo = clampValue(time.tempo, kFollowTempoMin, kFollowTempoMax);
    } else if (follow.anchored && !hasPosition) {
        tempo = follow.anchorTempo;
    } else {
        tempo = static_cast<double>(std::clamp(settings.tempo, kTempoMin, kTempoMax));
    }

    // The block plan, as free mode makes it, from the host's tempo. The same settings, tempo and
    // rate give the same plan and tables, bit for bit, so the last block's stands while nothing
    // else has planned over it (another plan changes the tone cache or, through the pulse length,
    // entry 0 of the onsets, which no grid pulse uses).
    if (!(follow.planKnown && tempo == follow.planTempo && rate == follow.planRate &&
          settings == follow.planSettings && state.lastTempo == follow.planToneTempo &&
          state.onset[0] == follow.planOnset0)) {
        // The click's tone and swing follow the whole tempo nearest the host's, within the range
        // the tone search is made for.
        ClockSettings planned = settings;
        planned.tempo =
            std::clamp(static_cast<int32_t>(std::floor(tempo + 0.5)), kTempoMin, kTempoMax);
        BlockPlan plan = planBlockAtTempo(state, planned, rate, tempo);
        plan.period = kNeverEnds;
        follow.plan = plan;
        follow.planKnown = true;
        follow.planTempo = tempo;
        follow.planRate = rate;
        follow.planSettings = settings;
        follow.planToneTempo = planned.tempo;
        follow.planOnset0 = state.onset[0];
        // The sounding grid pulse's onset, measured from its exact frame. (An entry above the
        // count kept its value, the offset in it.)
        if (follow.ownsPulse && planWrote(state.pulse, plan.count)) {
            follow.soundingOnset = state.onset[state.pulse];
            state.onset[state.pulse] = follow.soundingOnset + follow.pulseOffset;
        }
    }
    const BlockPlan& voicePlan = follow.plan;

    if (!time.playing) {
        dropPendingClick(state);
        renderStretch<Sample, Noise>(state, voicePlan, left, right, frames);
        follow.rolling = false;
        follow.voiceCount = state.sampleCount;
        follow.voicePulse = state.pulse;
        return;
    }

    bool newStart = false;
    double startAt = 0.0;
    if (!follow.anchored || !follow.rolling) {
        newStart = true;
        startAt = hasPosition ? hostPosition : (follow.anchored ? positionNow(follow) : 0.0);
    } else {
        const double here = positionNow(follow);
        if (hasPosition && !(std::fabs(hostPosition - here) <= kFollowPositionTolerance)) {
            newStart = true;
            startAt = hostPosition;
        } else if (tempo != follow.anchorTempo || rate != follow.anchorRate) {
            anchorAt(follow, here, tempo, rate);  // the exact position, not the host's rounded one
        }
    }
    if (newStart) {
        anchorAt(follow, startAt, tempo, rate);
        // Every pulse that began more than half a frame before the start is past.
        follow.lastPulse = startAt - 0.5 * follow.quartersPerFrame - kSamePulse;
        dropPendingClick(state);
    }

    // The grid's pulses per quarter note as the block plan has them (a tuple that is not a number
    // gives 0.125, as fmax does), held within the tuple's range.
    double m = settings.tuple * 0.25;
    if (!(m >= 0.125)) m = 0.125;
    if (m > 4.0) m = 4.0;
    updateGrid(follow, time, hasPosition, hostPosition, m);

    const double start = follow.framesSinceAnchor;
    const double end = static_cast<double>(frames);
    uint32_t done = 0;
    for (;;) {
        if (!follow.nextKnown) findNextPulse(follow);
        const double local = follow.nextPulseFrame - start;
        if (!(local < end)) break;
        // A pulse due before this frame (after a re-anchor moved the grid by a fraction of a
        // frame) begins at once, never a second time.
        const uint32_t at = local > static_cast<double>(done) ? static_cast<uint32_t>(local) : done;
        renderStretch<Sample, Noise>(state, voicePlan, left + done, right + done, at - done);
        done = at;

        const int32_t count = voicePlan.count;
        const int32_t number = count > 0 ? (follow.nextPulseIndex % count) + 1 : 1;
        const double offset =
            clampValue(follow.nextPulseExact - (start + static_cast<double>(at)), -0.5, 0.5);
        if (follow.ownsPulse) state.onset[state.pulse] = follow.soundingOnset;
        follow.soundingOnset = state.onset[number];
        state.onset[number] = follow.soundingOnset + offset;
        state.pulse = number;
        state.sampleCount = -1.0;  // the next frame is the pulse's first: its count is 0
        follow.ownsPulse = true;
        follow.pulseOffset = offset;
        follow.lastPulse = follow.nextPulse;
        follow.nextKnown = false;
    }
    renderStretch<Sample, Noise>(state, voicePlan, left + done, right + done, frames - done);
    follow.framesSinceAnchor = start + end;
    follow.rolling = true;
    follow.voiceCount = state.sampleCount;
    follow.voicePulse = state.pulse;
}

}  // namespace

void resetFollowClock(FollowClock& follow) { follow = FollowClock{}; }

template <typename Noise>
void renderFollowBlock(ClockState& state, FollowClock& follow, const ClockSettings& settings,
                       double sampleRate, const HostTime& time, float* left, float* right,
                       uint32_t frames) {
    followBlock<float, Noise>(state, follow, settings, sampleRate, time, left, right, frames);
}

template void renderFollowBlock<DoubleNoise>(ClockState&, FollowClock&, const ClockSettings&,
                                             double, const HostTime&, float*, float*, uint32_t);
template void renderFollowBlock<ExtendedNoise>(ClockState&, FollowClock&, const ClockSettings&,
                                               double, const HostTime&, float*, float*, uint32_t);

void renderFollowBlock(ClockState& state, FollowClock& follow, const ClockSettings& settings,
                       double sampleRate, const HostTime& time, double* left, double* right,
                       uint32_t frames) {
    followBlock<double, DoubleNoise>(state, follow, settings, sampleRate, time, left, right,
                                     frames);
}

}  // namespace tw3
