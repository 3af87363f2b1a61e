#pragma once

// The saved state of the front ends that carry the two switches (VST 3, CLAP): the 20-byte chunk
// of the five normalised values, then Follow host at bytes 20..23 and Bypass at 24..27, each a
// little-endian 32-bit float of 0 or 1. Every project saved before the switches holds the chunk
// alone; a state loads what it holds and leaves the switches it does not reach off.

#include <cstddef>
#include <optional>

#include "engine/normalised_parameters.h"
#include "engine/state_chunk.h"
#include "engine/switch_parameters.h"

namespace tw3 {

inline constexpr int kSavedStateSize = kChunkSize + 4 * static_cast<int>(kSwitchCount);

struct SavedState {
    NormalisedValues clock;
    bool followHost;
    bool bypass;

    bool operator==(const SavedState&) const = default;
};

// What a new instance starts with.
constexpr SavedState initialSavedState() {
    return SavedState{normalisedInitials(), declarationOf(SwitchId::followHost).initial,
                      declarationOf(SwitchId::bypass).initial};
}

// Writes kSavedStateSize bytes.
void writeSavedState(const SavedState& state, unsigned char* bytes);

// Reads a state of `size` bytes. Fewer than kChunkSize bytes are no state; bytes past
// kSavedStateSize (a later version's) are left unread.
std::optional<SavedState> readSavedState(const unsigned char* bytes, std::size_t size);

}  // namespace tw3
