/*
 * Writes and reads a saved state as a clock chunk followed by one four-byte float for each switch.
 * Floats are stored lowest byte first whatever the processor's byte order. Reading needs the whole
 * chunk, but a missing switch only counts as off.
 */
#include "engine/saved_state.h"

#include <bit>
#include <cstdint>

namespace tw3 {
namespace {

// A host id equal to kParameterCount lands right at kChunkSize, the next one four bytes later.
// Changing the ids' order would therefore make existing states load into the wrong switches.
constexpr std::size_t offsetOf(SwitchId id) {
    return static_cast<std::size_t>(kChunkSize) + 4 * (hostIdOf(id) - kParameterCount);
}

void writeFloat(float value, unsigned char* bytes) {
    const auto bits = std::bit_cast<uint32_t>(value);
    for (uint32_t b = 0; b < 4; ++b) bytes[b] = static_cast<unsigned char>(bits >> (8 * b));
}

float readFloat(const unsigned char* bytes) {
    uint32_t bits = 0;
    for (uint32_t b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[b]) << (8 * b);
    return std::bit_cast<float>(bits);
}

// A switch the state reaches, or off where it ends first (older states).
bool switchOf(SwitchId id, const unsigned char* bytes, std::size_t size) {
    const std::size_t at = offsetOf(id);
    if (size < at + 4) return false;
    return switchIsOn(id, readFloat(bytes + at));
}

}  // namespace

void writeSavedState(const SavedState& state, unsigned char* bytes) {
    writeStateChunk(state.clock, bytes);
    writeFloat(switchValue(state.followHost), bytes + offsetOf(SwitchId::followHost));
    writeFloat(switchValue(state.bypass), bytes + offsetOf(SwitchId::bypass));
}

std::optional<SavedState> readSavedState(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr || size < static_cast<std::size_t>(kChunkSize)) return std::nullopt;
    return SavedState{readStateChunk(bytes), switchOf(SwitchId::followHost, bytes, size),
                      switchOf(SwitchId::bypass, bytes, size)};
}

}  // namespace tw3
