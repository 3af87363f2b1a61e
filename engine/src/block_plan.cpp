#include "engine/block_plan.h"

#include <cmath>

#include "engine/accent_patterns.h"
#include "engine/pulse_levels.h"

namespace tw3 {
namespace {

// The exact decimals of the click's design; several differ on purpose from the values they
// resemble (1/60, the golden ratio, 1/3), and the difference is part of the sound.
constexpr double kPi = 3.141592653589793;
constexpr double kSixtieth = 0.016666666666;
constexpr double kGolden = 1.618033988749894;
constexpr double kThird = 0.33333;
constexpr double kInverse44100 = 2.2675736961451248e-05;

double toneCurve(double x) { return (std::pow(x, kPi) * kSixtieth + x * kPi) + 20.0; }

}  // namespace

ToneSearch searchTone(double tempo) {
    // Each step accumulates into x with its own rounding; the start value v is not f(20).
    ToneSearch search{20.0, 0, 0, 0};
    double v = 250.0;
    while (v > tempo) {
        search.x = search.x - 1.0;
        v = toneCurve(search.x);
        ++search.coarseSteps;
    }
    while (tempo > v) {
        search.x = search.x + 0.01;
        v = toneCurve(search.x);
        ++search.ascentSteps;
    }
    while (v > tempo) {
        search.x = search.x - 0.001;
        v = toneCurve(search.x);
        ++search.fineSteps;
    }
    return search;
}

namespace {

// The plan with the pulse length from `pulseTempo`; the tone search keys on settings.tempo.
inline BlockPlan planWithPulseTempo(ClockState& state, const ClockSettings& settings,
                                    double sampleRate, double pulseTempo) {
    const double overallScale = sampleRate * kInverse44100;

    const double noteFactor = std::fmax(settings.tuple * 0.25, 0.125);
    const double period = (sampleRate * 60.0) / (pulseTempo * noteFactor);

    if (settings.tempo != state.lastTempo) {
        state.lastTempo = settings.tempo;
        const double x = searchTone(static_cast<double>(settings.tempo)).x;
        const double frac = x - std::trunc(x);
        state.tone = ((0.5 - std::fabs(frac - 0.5)) * 2.0) * 0.75;
        state.swing =
            (std::pow((0.5 - std::fabs(state.tone - 0.5)) * 2.0, kGolden) * 0.5) * settings.flavor;
    }

    const double triplet = settings.triplet ? 1.0 : 0.0;
    const double evenOnset = ((triplet + state.swing) * period) * kThird;

    const int32_t count = state.countMap[settings.countIndex];
    if (count == 0) {
        // An empty bar has no V shape to take its levels from. Entry 0 plays the pulse after a
        // reset and entry 1 every pulse after it; both take the level every other bar gives its
        // ends, so "every pulse alike" sounds alike whatever the tables held before.
        const double level = 1.0 / kGolden;
        state.accent[0] = level;
        state.accent[1] = level;
        state.onset[0] = evenOnset;
    } else {
        const double barScale = static_cast<double>(count) * kGolden;
        for (int32_t i = 0; i <= count; ++i) {
            state.accent[i] = std::fabs(static_cast<double>(count - 2 * i)) / barScale;
            state.onset[i] = (i % 2 != 0) ? (1.0 - state.accent[i]) * state.swing : evenOnset;
        }
    }

    if (settings.countIndex > 0) state.accent[1] = kDownbeatLevel;
    state.onset[1] = 0.0;

    const AccentPattern& pattern = accentPatterns[settings.countIndex];
    for (int32_t m = 0; m < pattern.markCount; ++m) {
        const AccentMark& mark = pattern.marks[m];
        state.accent[mark.pulse] = mark.level;
        state.onset[mark.pulse] = 0.0;
    }

    BlockPlan plan{};
    plan.period = period;
    plan.count = count;
    plan.flavor = settings.flavor;
    plan.attack = (state.tone * 0.000125 + 0.0000125) / overallScale;
    plan.gate = ((settings.flavor * 0.04 + 0.085) - (1.0 - state.tone) * 0.06) / plan.attack;
    plan.decay = 0.9999 - ((state.tone + state.tone) + 2.0) * plan.attack;
    return plan;
}

}  // namespace

BlockPlan planBlock(ClockState& state, const ClockSettings& settings, double sampleRate) {
    return planWithPulseTempo(state, settings, sampleRate, static_cast<double>(settings.tempo));
}

BlockPlan planBlockAtTempo(ClockState& state, const ClockSettings& settings, double sampleRate,
                           double pulseTempo) {
    return planWithPulseTempo(state, settings, sampleRate, pulseTempo);
}

}  // namespace tw3
