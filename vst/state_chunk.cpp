/*
 * Stores parameters as four bytes each, lowest byte first whatever the machine's byte order; the
 * chunk must hold 4 * kParameterCount bytes.
 */
#include "vst/state_chunk.h"

#include <bit>

namespace tw3::vst {

void writeStateChunk(const float (&values)[kParameterCount], unsigned char* chunk) {
    for (int i = 0; i < kParameterCount; ++i) {
        const auto bits = std::bit_cast<uint32_t>(values[i]);
        // 0.5f has the bits 0x3F000000 and becomes 00 00 00 3F.
        for (int b = 0; b < 4; ++b) chunk[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
}

void readStateChunk(const unsigned char* chunk, float (&values)[kParameterCount]) {
    for (int i = 0; i < kParameterCount; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(chunk[4 * i + b]) << (8 * b);
        // Stored bytes can form any float, even NaN, so each passes through clampedOnLoad.
        values[i] = clampedOnLoad(std::bit_cast<float>(bits));
    }
}

}  // namespace tw3::vst
