#pragma once

// Linux substitute for <CoreFoundation/CoreFoundation.h>: the few Core Foundation types the unit's
// names and saved state need: reference-counted strings, numbers, data, arrays and dictionaries
// behind opaque references. The object layout is declared here so that a host and a unit built
// from this header can hand objects to each other and release what the other created.
#include <atomic>
#include <cstddef>

#include <MacTypes.h>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFOptionFlags = unsigned long;
using CFStringEncoding = UInt32;
using CFTypeRef = const void*;
using CFPropertyListRef = CFTypeRef;

struct __CFAllocator;
struct __CFString;
struct __CFNumber;
struct __CFData;
struct __CFArray;
struct __CFDictionary;
struct __CFBoolean;
struct __CFError;
using CFAllocatorRef = const __CFAllocator*;
using CFStringRef = const __CFString*;
using CFNumberRef = const __CFNumber*;
using CFDataRef = const __CFData*;
using CFArrayRef = const __CFArray*;
using CFDictionaryRef = const __CFDictionary*;
using CFMutableDictionaryRef = __CFDictionary*;
using CFBooleanRef = const __CFBoolean*;
using CFErrorRef = __CFError*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
enum CFStringBuiltInEncodings : CFStringEncoding {
    kCFStringEncodingUTF8 = 0x08000100u
};

enum CFNumberType : CFIndex {
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
};

// The collection callbacks of CF; every collection here retains its keys and values, whatever
// callbacks are named.
struct CFArrayCallBacks {};
struct CFDictionaryKeyCallBacks {};
struct CFDictionaryValueCallBacks {};
inline constexpr CFArrayCallBacks kCFTypeArrayCallBacks{};
inline constexpr CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
inline constexpr CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};

enum : CFTypeID {
    kCFStandInStringTypeID = 7,
    kCFStandInNumberTypeID = 22,
    kCFStandInDataTypeID = 20,
    kCFStandInArrayTypeID = 19,
    kCFStandInDictionaryTypeID = 18,
    kCFStandInBooleanTypeID = 21,
};

// Every object starts with this header. Constant strings are never counted or freed. The count is
// changed atomically, by the substitute's CFRetain and CFRelease only.
struct __CFRuntimeBase {
    CFTypeID typeID;
    bool immortal;
    mutable long retainCount;

    constexpr __CFRuntimeBase(CFTypeID type, bool isImmortal)
        : typeID(type), immortal(isImmortal), retainCount(1) {}
};

struct __CFString {
    __CFRuntimeBase base;
    const char* bytes;  // UTF-8, zero-terminated
    CFIndex length;     // bytes before the terminator
    char* owned;        // the allocation behind `bytes`, null for a constant

    constexpr __CFString(const char* text, CFIndex size)
        : base(kCFStandInStringTypeID, true), bytes(text), length(size), owned(nullptr) {}
    __CFString(char* text, CFIndex size)
        : base(kCFStandInStringTypeID, false), bytes(text), length(size), owned(text) {}
};

namespace cf_detail {
constexpr CFIndex ConstantLength(const char* text) {
    CFIndex n = 0;
    while (text[n] != '\0') ++n;
    return n;
}
}  // namespace cf_detail

// A string constant that lives as long as the process; retain and release leave it alone. As on
// Apple's, the text must be a string literal (or a macro that is one): the empty literals either
// side refuse anything else at compile time.
#define CFSTR(text)                                                                         \
    ([]() -> CFStringRef {                                                                  \
        static constexpr const char* kText = "" text "";                                    \
        static constinit const __CFString kString{kText, cf_detail::ConstantLength(kText)}; \
        return &kString;                                                                    \
    }())

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFBooleanGetTypeID();

// The two booleans, constants that live as long as the process.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
// False when the number is not exactly representable in the asked type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys,
                                  const void** values);

#include <CoreFoundation/CFPropertyList.h>
