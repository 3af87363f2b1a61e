#pragma once

// The basic Mac integer, float and status types as the Audio Unit interfaces use them.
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
using OSStatus = SInt32;
using OSErr = SInt16;
using OSType = UInt32;
using Handle = char**;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;     // a bad argument: null pointer, short block, bad list
inline constexpr OSStatus memFullErr = -108;  // out of memory

// A four-character code as the 32-bit number hosts and registrations use ('aufx' = 0x61756678).
constexpr OSType FourCharCode(const char (&code)[5]) {
    return (static_cast<OSType>(static_cast<UInt8>(code[0])) << 24) |
           (static_cast<OSType>(static_cast<UInt8>(code[1])) << 16) |
           (static_cast<OSType>(static_cast<UInt8>(code[2])) << 8) |
           static_cast<OSType>(static_cast<UInt8>(code[3]));
}
