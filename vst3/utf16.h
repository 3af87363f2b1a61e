#pragma once

// The plug-in's texts are ASCII; VST 3 hosts take UTF-16 in 128-unit buffers.

#include <cstddef>
#include <string_view>

#include "audio_types.h"

namespace tw3::vst3 {

inline constexpr std::size_t kUtf16TextLimit =
    128;  // units of a String128, its terminating zero included

// Copies the text, cut to 127 units, and zero-fills the rest of the buffer.
inline void copyUtf16(std::string_view text, Steinberg::char16* out) {
    std::size_t i = 0;
    for (; i + 1 < kUtf16TextLimit && i < text.size(); ++i)
        out[i] = static_cast<Steinberg::char16>(static_cast<unsigned char>(text[i]));
    for (; i < kUtf16TextLimit; ++i) out[i] = 0;
}

// A host's zero-terminated text of at most 127 units, when it is ASCII.
inline bool asciiOf(const Steinberg::char16* text, char (&out)[kUtf16TextLimit]) {
    for (std::size_t i = 0; i < kUtf16TextLimit; ++i) {
        if (text[i] == 0) {
            out[i] = '\0';
            return true;
        }
        if (text[i] > 0x7F) return false;
        out[i] = static_cast<char>(text[i]);
    }
    return false;
}

}  // namespace tw3::vst3
