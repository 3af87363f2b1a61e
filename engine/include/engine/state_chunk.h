#pragma once

// The saved state of the normalised front ends (VST 2 chunk, VST 3 stream): the five normalised
// values as little-endian 32-bit floats, 20 bytes, in parameter order, with no header. Hosts
// keep it in projects and presets and hand it back as is, so one preset serves both formats.

#include <cstdint>

#include "engine/normalised_parameters.h"

namespace tw3 {

inline constexpr int kChunkSize = 4 * static_cast<int>(kParameterCount);

// Writes the values' bits, least significant byte first, whatever the machine's byte order.
void writeStateChunk(const NormalisedValues& values, unsigned char* chunk);

// Reads the values of a chunk of at least kChunkSize bytes, each clamped to 0..1. A value that
// is not a number passes unchanged: the host reads back what it saved, and the per-block
// conversion (usableNormalised) holds it back from the engine.
NormalisedValues readStateChunk(const unsigned char* chunk);

// Below 0 becomes 0, above 1 becomes 1, anything else (a NaN too) stays.
constexpr float clampedOnLoad(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace tw3
