#pragma once

// Linux substitute for the system's <MacTypes.h>: the basic integer, float, code and status
// types the Audio Unit interfaces are written in. On a Mac the system header is used instead.
#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Float32 = float;
using Float64 = double;
using Boolean = unsigned char;
using OSErr = SInt16;
using OSStatus = SInt32;
using FourCharCode = UInt32;
using OSType = FourCharCode;
using Ptr = char*;
using Handle = Ptr*;

inline constexpr OSStatus noErr = 0;
