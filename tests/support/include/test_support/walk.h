#pragma once

// A reproducible source of choices for the tests that wander over blocks, events and values: an
// xorshift of 32 bits, the same sequence on every machine and build for a given seed (not 0).
#include <cstdint>

namespace tw3::test {

class Walk {
public:
    explicit Walk(uint32_t seed) : state(seed) {}

    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // A value in 0..n-1.
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint32_t state;
};

}  // namespace tw3::test
