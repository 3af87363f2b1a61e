#pragma once

// The saved state: the five normalised values as little-endian 32-bit floats, 20 bytes, in
// parameter order, with no header. Hosts keep it in projects and presets and hand it back as is.

#include <cstdint>

namespace tw3::vst {

inline constexpr int kParameterCount = 5;
inline constexpr int kChunkSize = 4 * kParameterCount;

// Writes the values' bits, least significant byte first, whatever the machine's byte order.
void writeStateChunk(const float (&values)[kParameterCount], unsigned char* chunk);

// Reads the values of a chunk of at least kChunkSize bytes, each clamped to 0..1 (a value that is
// not a number passes; the per-block conversion holds it back).
void readStateChunk(const unsigned char* chunk, float (&values)[kParameterCount]);

// Below 0 becomes 0, above 1 becomes 1, anything else (a NaN too) stays.
constexpr float clampedOnLoad(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace tw3::vst
