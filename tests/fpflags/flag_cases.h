#pragma once

// The settings the fault tests render through every front end: every count index, with each
// combination of the tempo and tuple extremes, flavor 0 and 1, triplet off and on, at 44.1 and
// 192 kHz. Flavor 0 opens each pulse's gate on its second frame, so the first click of every
// case sounds within the frames rendered; flavor 1 delays it by the swing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clock_limits.h"
#include "engine/clock_settings.h"

namespace tw3::test {

struct FlagCase {
    ClockSettings settings;
    double sampleRate;

    std::string name() const {
        return "tempo" + std::to_string(settings.tempo) + "_count" +
               std::to_string(settings.countIndex) + "_tuple" +
               std::to_string(static_cast<int>(settings.tuple)) +
               (settings.triplet ? "_triplet" : "") + "_flavor" +
               std::to_string(static_cast<int>(settings.flavor)) + "_" +
               std::to_string(static_cast<int>(sampleRate)) + "Hz";
    }
};

inline std::vector<FlagCase> flagCases() {
    std::vector<FlagCase> cases;
    for (const double rate : {44100.0, 192000.0}) {
        for (int32_t count = kCountIndexMin; count <= kCountIndexMax; ++count) {
            for (const int32_t tempo : {kTempoMin, kTempoMax}) {
                for (const double tuple : {kTupleMin, kTupleMax}) {
                    for (const bool triplet : {false, true}) {
                        for (const double flavor : {kFlavorMin, kFlavorMax}) {
                            cases.push_back({{tempo, count, tuple, triplet, flavor}, rate});
                        }
                    }
                }
            }
        }
    }
    return cases;
}

}  // namespace tw3::test
