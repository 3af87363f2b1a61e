#pragma once

// The audio types shared by the VST 3 interfaces, and the helper that picks a layout's expected
// offset on the target being built.

#include <cstddef>

#include "unknown.h"

namespace Steinberg {

using String128 = char16[128];  // zero-terminated UTF-16

namespace Vst {

using ParamID = uint32;     // plug-in IDs 0..0x7FFFFFFF, the rest is the host's
using ParamValue = double;  // normalised, 0..1
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = uint64;  // one bit per speaker
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;

inline constexpr ParamID kNoParamId = 0xFFFFFFFF;

enum MediaTypes : MediaType {
    kAudio = 0,
    kEvent = 1,
};

enum BusDirections : BusDirection {
    kInput = 0,
    kOutput = 1,
};

enum BusTypes : BusType {
    kMain = 0,
    kAux = 1,
};

enum SymbolicSampleSizes : int32 {
    kSample32 = 0,
    kSample64 = 1,
};

enum ProcessModes : int32 {
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = SpeakerArrangement{1} << 19;
inline constexpr SpeakerArrangement kStereo =
    (SpeakerArrangement{1} << 0) | (SpeakerArrangement{1} << 1);
}  // namespace SpeakerArr

inline constexpr uint32 kNoTail = 0;
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

}  // namespace Vst

// The expected offset or size of a field on the target being built: any 64-bit target; 32-bit
// Windows, which aligns 64-bit fields to 8 bytes inside structs; the 32-bit System V ABI on x86,
// which aligns them to 4.
constexpr std::size_t layoutAt(std::size_t x64, [[maybe_unused]] std::size_t win32,
                               [[maybe_unused]] std::size_t i386) {
    if constexpr (sizeof(void*) == 8) {
        return x64;
    } else {
#if defined(_WIN32)
        return win32;
#else
        return i386;
#endif
    }
}

}  // namespace Steinberg
