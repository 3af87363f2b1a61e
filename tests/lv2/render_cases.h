#pragma once

// Shared by the render suites: host port values with the engine settings they must give, and a
// comparison of two renders that names the first frame where they part.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/clock_settings.h"
#include "engine/parameters.h"
#include "lv2_harness/lv2_host.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;

using PortValues = std::array<float, kParameterCount>;  // Tempo, Count, Tuple, Triplet, Flavor

struct SettingsCase {
    std::string name;
    PortValues ports;
    ClockSettings expected;
};

inline void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

inline ClockSettings settings(int32_t tempo, int32_t count, double tuple, bool triplet,
                              double flavor) {
    return ClockSettings{
        .tempo = tempo, .countIndex = count, .tuple = tuple, .triplet = triplet, .flavor = flavor};
}

inline ::testing::AssertionResult sameSamples(const StereoSamples& played,
                                              const StereoSamples& expected) {
    if (played.left.size() != expected.left.size())
        return ::testing::AssertionFailure()
               << played.left.size() << " frames, expected " << expected.left.size();
    for (std::size_t i = 0; i < expected.left.size(); ++i) {
        if (played.left[i] != expected.left[i] || played.right[i] != expected.right[i]) {
            return ::testing::AssertionFailure()
                   << "frame " << i << ": played " << played.left[i] << " / " << played.right[i]
                   << ", the engine " << expected.left[i] << " / " << expected.right[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Seeds the C library's generator, which both the plug-in's and the reference's resets draw from.
inline void seedResets(unsigned seed) { std::srand(seed); }

}  // namespace tw3::lv2test
