#pragma once

// Saved states written out by hand, as a test expects them: each value a 32-bit float, least
// significant byte first, as every format's chunk holds it on every machine.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace tw3::test {

inline std::vector<unsigned char> littleEndianFloats(std::initializer_list<float> values) {
    std::vector<unsigned char> bytes;
    for (const float value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    return bytes;
}

}  // namespace tw3::test
