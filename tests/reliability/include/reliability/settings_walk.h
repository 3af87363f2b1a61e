#pragma once

#include <cstdint>

#include "engine/clock_limits.h"
#include "engine/clock_settings.h"

namespace tw3::reliability {

// A reproducible walk over the whole settings space: every block gets a new tempo (so the tone
// search runs on every call), and the count index, tuple, triplet and flavor sweep their ranges,
// ends included.
class SettingsWalk {
public:
    explicit SettingsWalk(uint32_t seed) : state_(seed == 0 ? 1u : seed) {}

    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // A value in 0..n-1.
    uint32_t below(uint32_t n) { return next() % n; }

    ClockSettings settings() {
        ClockSettings s;
        s.tempo = kTempoMin + static_cast<int32_t>(below(kTempoMax - kTempoMin + 1));
        s.countIndex = static_cast<int32_t>(below(kCountIndexMax + 1));
        const uint32_t tupleStep = below(66);  // quarter steps 0..16, and the top itself
        s.tuple = tupleStep >= 65 ? kTupleMax : static_cast<double>(tupleStep) * 0.25;
        s.triplet = (next() & 1u) != 0;
        s.flavor = static_cast<double>(below(1001)) / 1000.0;
        return s;
    }

private:
    uint32_t state_;
};

}  // namespace tw3::reliability
