/*
 * Describes one bar by resetting a clock state, calling planBlock() on it and turning the
 * resulting accents and onsets into one PulseMark for each pulse, all spaced a whole number of
 * frames apart.
 */
#include "tools/bar_layout.h"

#include <cmath>

#include "engine/accent_patterns.h"
#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/pulse_levels.h"

namespace tw3::render {

// A period of 100 and one of 100.7 both give 101 here, and 100 as the first downbeat.
int64_t pulseFramesOf(double period) { return static_cast<int64_t>(std::floor(period)) + 1; }

int64_t firstDownbeatOf(double period) { return static_cast<int64_t>(std::floor(period)); }

BarLayout describeBar(const ClockSettings& settings, double sampleRate) {
    ClockState state{};
    resetClockState(state);
    const BlockPlan plan = planBlock(state, settings, sampleRate);

    BarLayout bar{plan.period, pulseFramesOf(plan.period), firstDownbeatOf(plan.period), {}};
    const AccentPattern& marks = accentPatterns[settings.countIndex];
    for (int pulse = 1; pulse <= plan.count; ++pulse) {
        // The first pulse starts a group even when no mark names it.
        bool groupStart = pulse == 1;
        for (int m = 0; m < marks.markCount; ++m) groupStart |= marks.marks[m].pulse == pulse;
        const double level = pulseTargetLevel(plan.flavor, state.accent[pulse]);
        bar.pulses.push_back(
            PulseMark{pulse, (pulse - 1) * bar.pulseFrames, state.onset[pulse], level, groupStart});
    }
    return bar;
}

}  // namespace tw3::render
