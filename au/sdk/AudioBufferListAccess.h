/*
 * Works out the byte size of an AudioBufferList and the place of an entry from the offset of
 * mBuffers, so padding before the array is counted.
 */
#pragma once

// Sizes and entries of an AudioBufferList, which holds more buffers than the one it declares.
#include <CoreAudio/CoreAudioTypes.h>

#include <cstddef>

// On a 64-bit build, two buffers take 8 + 2 * 16 = 40 bytes.
inline constexpr std::size_t AudioBufferListSize(UInt32 buffers) {
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * buffers;
}

// The index must lie within the entries the list was allocated for.
inline AudioBuffer& AudioBufferAt(AudioBufferList& list, UInt32 index) {
    return *(reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(&list) +
                                            offsetof(AudioBufferList, mBuffers)) +
             index);
}

inline const AudioBuffer& AudioBufferAt(const AudioBufferList& list, UInt32 index) {
    return *(reinterpret_cast<const AudioBuffer*>(reinterpret_cast<const char*>(&list) +
                                                  offsetof(AudioBufferList, mBuffers)) +
             index);
}
