#pragma once

#include <cstdint>

namespace tw3 {

// The xorshift step undone, so that a test can choose the states a step arrives at.
inline uint32_t undoXorshift32(uint32_t y) {
    uint32_t x = y;
    for (int s = 5; s < 32; s += 5) x = y ^ (x << 5);  // x ^= x << 5
    y = x;
    x = y ^ (y >> 17);  // x ^= x >> 17
    y = x;
    x = y ^ (y << 13) ^ (y << 26);  // x ^= x << 13
    return x;
}

}  // namespace tw3
