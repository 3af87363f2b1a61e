#pragma once

#include <cstdint>
#include <ostream>

#include "engine/clock_settings.h"
#include "test_support/case_name.h"

namespace tw3::reliability {

// Sanitizer and debug builds render a fiftieth of each length: the same arithmetic, minutes
// of audio instead of hours.
#if defined(TW3_SHORT_LONG_RENDERS)
inline constexpr double kLongRenderScale = 0.02;
#else
inline constexpr double kLongRenderScale = 1.0;
#endif

struct LongRenderCase {
    const char* name;
    int32_t tempo;
    int32_t countIndex;
    double tuple;
    bool triplet;
    double flavor;
    double sampleRate;
    double hours;

    ClockSettings settings() const { return {tempo, countIndex, tuple, triplet, flavor}; }
    uint64_t frames() const {
        return static_cast<uint64_t>(hours * kLongRenderScale * 3600.0 * sampleRate);
    }
};

// The slowest and quietest: a pulse every twelve seconds and, with count 0 at flavor 1, every
// pulse alike at the level of a bar's ends, each click decaying for most of its twelve seconds. The
// fastest: 16 pulses a second, every count of the largest bar, triplet on. The lengths keep
// each render within seconds of an optimised build.
inline constexpr LongRenderCase kLongRenderCases[] = {
    {"SlowestQuietest44k", 40, 0, 0.0, false, 1.0, 44100.0, 2.0},
    {"SlowestQuietest192k", 40, 0, 0.0, false, 1.0, 192000.0, 1.0},
    {"Fastest44k", 240, 32, 16.0, true, 0.5, 44100.0, 2.0},
    {"Fastest192k", 240, 32, 16.0, true, 0.5, 192000.0, 1.0},
};

// The front ends render the engine beside them, at twice its cost; the 192 kHz fastest case adds
// nothing the engine's own long render does not already cover.
inline constexpr LongRenderCase kFrontEndLongRenderCases[] = {
    kLongRenderCases[0], kLongRenderCases[1], kLongRenderCases[2]};

// Test names for parameterised suites over these cases: each case's name.
using LongRenderCaseName = tw3::test::CaseNames;

// How GoogleTest shows a case, in test listings and failures: its fields, never its bytes.
inline void PrintTo(const LongRenderCase& c, std::ostream* os) {
    *os << c.name << " {tempo " << c.tempo << ", count index " << c.countIndex << ", tuple "
        << c.tuple << ", triplet " << (c.triplet ? "on" : "off") << ", flavor " << c.flavor << ", "
        << c.sampleRate << " Hz, " << c.hours << " h}";
}

}  // namespace tw3::reliability
