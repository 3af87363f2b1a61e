/*
 * Saves the parameters as consecutive 4-byte float patterns, lowest byte first on any machine, and
 * loads them back through clampedOnLoad. The chunk must hold 4 * kParameterCount bytes.
 */
#include "engine/state_chunk.h"

#include <bit>

namespace tw3 {

void writeStateChunk(const NormalisedValues& values, unsigned char* chunk) {
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        const auto bits = std::bit_cast<uint32_t>(values[i]);
        // 1.0f is 0x3F800000, stored as 00 00 80 3F.
        for (uint32_t b = 0; b < 4; ++b)
            chunk[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
}

NormalisedValues readStateChunk(const unsigned char* chunk) {
    NormalisedValues values{};
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        uint32_t bits = 0;
        for (uint32_t b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(chunk[4 * i + b]) << (8 * b);
        values[i] = clampedOnLoad(std::bit_cast<float>(bits));
    }
    return values;
}

}  // namespace tw3
