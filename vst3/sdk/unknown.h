#pragma once

// The base of the VST 3 interface layer: the calling convention, the basic types, result codes,
// 16-byte identifiers and FUnknown, from which every interface derives. Interfaces are abstract
// classes with pure virtual methods only, in the order hosts expect them in the vtable: no
// virtual destructor and no overloads, either of which would move the slots.

#include <cstdint>

// Windows calls every interface method and the factory entry as __stdcall (it only matters on
// 32-bit x86); elsewhere there is one convention.
#if defined(_WIN32)
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

namespace Steinberg {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using tresult = int32;
using FIDString = const char8*;  // for class IDs: 16 raw bytes, not text
using TUID = char[16];

// Windows uses the COM result codes; other platforms small numbers.
#if defined(_WIN32)
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// An identifier written as four 32-bit words, stored as 16 bytes. Everywhere but Windows each
// word is stored most significant byte first; Windows stores the first eight bytes in the GUID
// layout (l1 as one little-endian 32-bit field, l2 as two little-endian 16-bit fields).
struct UidBytes {
    char8 bytes[16];
    constexpr operator const char8*() const { return bytes; }
};

constexpr UidBytes makeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    UidBytes uid{};
    const auto byteOf = [](uint32 word, int shift) {
        return static_cast<char8>(static_cast<uint8>(word >> shift));
    };
#if defined(_WIN32)
    const int first[8] = {0, 8, 16, 24, 16, 24, 0, 8};
    for (int i = 0; i < 4; ++i) uid.bytes[i] = byteOf(l1, first[i]);
    for (int i = 4; i < 8; ++i) uid.bytes[i] = byteOf(l2, first[i]);
#else
    for (int i = 0; i < 4; ++i) uid.bytes[i] = byteOf(l1, 24 - 8 * i);
    for (int i = 0; i < 4; ++i) uid.bytes[4 + i] = byteOf(l2, 24 - 8 * i);
#endif
    for (int i = 0; i < 4; ++i) uid.bytes[8 + i] = byteOf(l3, 24 - 8 * i);
    for (int i = 0; i < 4; ++i) uid.bytes[12 + i] = byteOf(l4, 24 - 8 * i);
    return uid;
}

// Identifiers compare as 16 raw bytes; a null pointer matches nothing.
inline bool uidEqual(const char8* a, const char8* b) {
    if (a == nullptr || b == nullptr) return false;
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

class FUnknown {
public:
    virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

    static constexpr UidBytes iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

protected:
    ~FUnknown() = default;
};

}  // namespace Steinberg
