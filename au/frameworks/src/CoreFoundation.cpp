/*
 * Keeps strings, numbers, data, arrays, dictionaries and booleans as plain C++ structs that begin
 * with the same header, so an untyped reference can be identified, counted and freed through that
 * header alone. A created object starts with a count of one, owned by the caller, and the release
 * that drops the last reference destroys it by type. Containers hold their own references to what
 * they store and give them up on replacement, removal or destruction; their getters lend pointers
 * without retaining. Accessors check the type tag first and answer null, zero or false for a wrong
 * or null object. Only the count is atomic, so changing a dictionary while another thread uses it
 * needs outside locking.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// The type decides which field counts: integer for the two integer types, real for the two float
// types. The other field stays 0 from value initialization.
struct __CFNumber {
    __CFRuntimeBase base{kCFStandInNumberTypeID, false};
    CFNumberType type;
    SInt64 integer;  // integer types
    Float64 real;    // float types
};

struct __CFData {
    __CFRuntimeBase base{kCFStandInDataTypeID, false};
    std::vector<UInt8> bytes;
};

struct __CFArray {
    __CFRuntimeBase base{kCFStandInArrayTypeID, false};
    std::vector<CFTypeRef> values;
};

// A flat list searched from the front with CFEqual, so lookups cost time in proportion to the
// entry count. Keys are unique because CFDictionarySetValue replaces the value of an equal key,
// and neither keys nor values are null.
struct __CFDictionary {
    __CFRuntimeBase base{kCFStandInDictionaryTypeID, false};
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;  // insertion order
};

namespace {

// Valid only because base is the first member of each object struct; a member placed before it
// would make the type tag and count read from the wrong bytes.
const __CFRuntimeBase* header(CFTypeRef object) {
    return static_cast<const __CFRuntimeBase*>(object);
}

bool isType(CFTypeRef object, CFTypeID type) {
    return object != nullptr && header(object)->typeID == type;
}

bool isInteger(CFNumberType type) {
    return type == kCFNumberSInt32Type || type == kCFNumberSInt64Type;
}

// A real number as an integer, truncated; 0 where no 64-bit integer holds it (a saved state may
// carry any real, not-a-number included, and converting those is undefined).
SInt64 truncatedInteger(Float64 real) {
    // Not-a-number fails both comparisons, so the negated test catches it as well. The upper bound
    // is 2^63 itself because the largest SInt64, one less, has no exact Float64. A value of -2.7
    // passes and becomes -2.
    if (!(real > -9223372036854775808.0 && real < 9223372036854775808.0)) return 0;
    return static_cast<SInt64>(real);
}

// Runs once the count has reached zero. Constants never get here, which is why booleans have no
// case.
void destroy(CFTypeRef object) {
    switch (header(object)->typeID) {
        case kCFStandInStringTypeID: {
            auto* s = const_cast<__CFString*>(static_cast<CFStringRef>(object));
            delete[] s->owned;
            delete s;
            break;
        }
        case kCFStandInNumberTypeID:
            delete const_cast<__CFNumber*>(static_cast<CFNumberRef>(object));
            break;
        case kCFStandInDataTypeID:
            delete const_cast<__CFData*>(static_cast<CFDataRef>(object));
            break;
        case kCFStandInArrayTypeID: {
            auto* a = const_cast<__CFArray*>(static_cast<CFArrayRef>(object));
            // The array took one reference per element when it was created; giving them back may
            // destroy the elements in turn, so nested trees unwind through CFRelease. Null
            // elements are ignored there.
            for (CFTypeRef v : a->values) CFRelease(v);
            delete a;
            break;
        }
        case kCFStandInDictionaryTypeID: {
            auto* d = static_cast<CFMutableDictionaryRef>(const_cast<void*>(object));
            for (auto& [k, v] : d->entries) {
                CFRelease(k);
                CFRelease(v);
            }
            delete d;
            break;
        }
        default: break;
    }
}

// Returns the end iterator when nothing matches. A null key matches nothing, since stored keys are
// never null.
std::vector<std::pair<CFTypeRef, CFTypeRef>>::iterator findEntry(CFMutableDictionaryRef d,
                                                                 const void* key) {
    auto it = d->entries.begin();
    for (; it != d->entries.end(); ++it) {
        if (CFEqual(it->first, key)) break;
    }
    return it;
}

// The counts are plain longs viewed through atomic_ref, which requires this alignment; a platform
// that needs more must fail to build.
static_assert(std::atomic_ref<long>::required_alignment <= alignof(long));

}  // namespace

CFTypeRef CFRetain(CFTypeRef object) {
    if (object != nullptr && !header(object)->immortal) {
        // Relaxed order is enough: the caller already holds a reference, so the object cannot
        // vanish, and nothing else is published by the increment.
        std::atomic_ref<long>(header(object)->retainCount).fetch_add(1, std::memory_order_relaxed);
    }
    return object;
}

void CFRelease(CFTypeRef object) {
    if (object == nullptr || header(object)->immortal) return;
    std::atomic_ref<long> count(header(object)->retainCount);
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the object complete before it
    // is destroyed.
    if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(object);
}

CFTypeID CFGetTypeID(CFTypeRef object) { return object == nullptr ? 0 : header(object)->typeID; }

// Equality by content for strings, numbers and data; other types equal only themselves. That
// suffices for booleans, which exist as two constants. Dictionary lookup rests on this, so a CFSTR
// key finds an entry stored under a separately created string with the same bytes.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr || CFGetTypeID(a) != CFGetTypeID(b)) return false;
    switch (CFGetTypeID(a)) {
        case kCFStandInStringTypeID: {
            auto sa = static_cast<CFStringRef>(a);
            auto sb = static_cast<CFStringRef>(b);
            return sa->length == sb->length &&
                   std::memcmp(sa->bytes, sb->bytes, static_cast<std::size_t>(sa->length)) == 0;
        }
        case kCFStandInNumberTypeID: {
            auto na = static_cast<CFNumberRef>(a);
            auto nb = static_cast<CFNumberRef>(b);
            // Integers are stored widened, so a 32-bit 7 equals a 64-bit 7. An integer never
            // equals a real, not even 1 and 1.0.
            if (isInteger(na->type) && isInteger(nb->type)) return na->integer == nb->integer;
            if (!isInteger(na->type) && !isInteger(nb->type)) return na->real == nb->real;
            return false;
        }
        case kCFStandInDataTypeID:
            return static_cast<CFDataRef>(a)->bytes == static_cast<CFDataRef>(b)->bytes;
        default: return false;
    }
}

struct __CFBoolean {
    __CFRuntimeBase base;
    bool value;
};

namespace {
// Initialized at compile time, so code that runs during static initialization can already use
// them.
constinit const __CFBoolean kTrue{{kCFStandInBooleanTypeID, true}, true};
constinit const __CFBoolean kFalse{{kCFStandInBooleanTypeID, true}, false};
}  // namespace

const CFBooleanRef kCFBooleanTrue = &kTrue;
const CFBooleanRef kCFBooleanFalse = &kFalse;

CFTypeID CFBooleanGetTypeID() { return kCFStandInBooleanTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    return isType(boolean, kCFStandInBooleanTypeID) && boolean->value;
}

CFTypeID CFStringGetTypeID() { return kCFStandInStringTypeID; }
CFTypeID CFNumberGetTypeID() { return kCFStandInNumberTypeID; }
CFTypeID CFDataGetTypeID() { return kCFStandInDataTypeID; }
CFTypeID CFArrayGetTypeID() { return kCFStandInArrayTypeID; }
CFTypeID CFDictionaryGetTypeID() { return kCFStandInDictionaryTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (text == nullptr || encoding != kCFStringEncodingUTF8) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, n + 1);
    // The non-const type of copy selects the constructor that makes a counted object owning its
    // text. Passing a const char pointer would select the one for constants, and neither the
    // object nor the text would ever be freed.
    auto* s = new (std::nothrow) __CFString(copy, static_cast<CFIndex>(n));
    if (s == nullptr) delete[] copy;
    return s;
}

// Counts UTF-8 bytes, not characters: a single é gives 2.
CFIndex CFStringGetLength(CFStringRef string) {
    return isType(string, kCFStandInStringTypeID) ? string->length : 0;
}

// The buffer must also hold the terminator: a string of 4 bytes needs a bufferSize of at least 5.
// On failure the buffer is left untouched.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (!isType(string, kCFStandInStringTypeID) || buffer == nullptr ||
        encoding != kCFStringEncodingUTF8 || bufferSize <= string->length) {
        return false;
    }
    std::memcpy(buffer, string->bytes, static_cast<std::size_t>(string->length) + 1);
    return true;
}

// The pointer belongs to the string and is valid only while the string is.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding) {
    if (!isType(string, kCFStandInStringTypeID) || encoding != kCFStringEncodingUTF8) {
        return nullptr;
    }
    return string->bytes;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (value == nullptr) return nullptr;
    auto* n = new (std::nothrow) __CFNumber{};
    if (n == nullptr) return nullptr;
    n->type = type;
    switch (type) {
        case kCFNumberSInt32Type: {
            SInt32 v;
            // Copied bytewise, so the caller's pointer needs no particular alignment.
            std::memcpy(&v, value, sizeof v);
            n->integer = v;
            break;
        }
        case kCFNumberSInt64Type: std::memcpy(&n->integer, value, sizeof n->integer); break;
        case kCFNumberFloat32Type: {
            Float32 v;
            std::memcpy(&v, value, sizeof v);
            n->real = static_cast<Float64>(v);
            break;
        }
        case kCFNumberFloat64Type: std::memcpy(&n->real, value, sizeof n->real); break;
        default: delete n; return nullptr;
    }
    return n;
}

// Anything that is not a number also reports the 32-bit integer type, so the answer alone does not
// prove what the object is.
CFNumberType CFNumberGetType(CFNumberRef number) {
    return isType(number, kCFStandInNumberTypeID) ? number->type : kCFNumberSInt32Type;
}

// For a supported type the converted value is stored even when the result is false, so a caller
// must look at the result to know whether it is exact. Reading across the integer and real kinds
// returns false: a real 2.5 read as SInt64 stores 2.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    if (!isType(number, kCFStandInNumberTypeID) || value == nullptr) return false;
    const bool fromInteger = isInteger(number->type);
    switch (type) {
        case kCFNumberSInt32Type: {
            const SInt64 wide = fromInteger ? number->integer : truncatedInteger(number->real);
            // Narrowing keeps the low 32 bits, and the comparison below detects the loss:
            // 5000000000 is stored as 705032704 and reported as false.
            const auto v = static_cast<SInt32>(wide);
            std::memcpy(value, &v, sizeof v);
            return fromInteger && v == wide;
        }
        case kCFNumberSInt64Type: {
            const SInt64 v = fromInteger ? number->integer : truncatedInteger(number->real);
            std::memcpy(value, &v, sizeof v);
            return fromInteger;
        }
        case kCFNumberFloat32Type: {
            const auto v = static_cast<Float32>(fromInteger ? static_cast<Float64>(number->integer)
                                                            : number->real);
            std::memcpy(value, &v, sizeof v);
            // True only if widening the result gives back the stored real. A number created from a
            // Float32 0.1 passes; one created from a Float64 0.1 does not.
            return !fromInteger && static_cast<Float64>(v) == number->real;
        }
        case kCFNumberFloat64Type: {
            const Float64 v = fromInteger ? static_cast<Float64>(number->integer) : number->real;
            std::memcpy(value, &v, sizeof v);
            return !fromInteger;
        }
        default: return false;
    }
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    try {
        auto* d = new __CFData{};
        // The bytes are copied, so the caller may free its buffer afterwards. Null with length 0
        // gives an empty object.
        d->bytes.assign(bytes, bytes + length);
        return d;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFDataGetLength(CFDataRef data) {
    return isType(data, kCFStandInDataTypeID) ? static_cast<CFIndex>(data->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    return isType(data, kCFStandInDataTypeID) ? data->bytes.data() : nullptr;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count,
                         const CFArrayCallBacks*) {
    if (count < 0 || (values == nullptr && count > 0)) return nullptr;
    try {
        auto* a = new __CFArray{};
        a->values.assign(values, values + count);
        // Retained only after the copy has succeeded, so a failed allocation leaves the callers'
        // counts unchanged.
        for (CFTypeRef v : a->values) CFRetain(v);
        return a;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    return isType(array, kCFStandInArrayTypeID) ? static_cast<CFIndex>(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    if (!isType(array, kCFStandInArrayTypeID) || index < 0 ||
        static_cast<std::size_t>(index) >= array->values.size()) {
        return nullptr;
    }
    return array->values[static_cast<std::size_t>(index)];
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
    try {
        auto* d = new __CFDictionary{};
        // The capacity only reserves room; the dictionary can grow beyond it.
        if (capacity > 0) d->entries.reserve(static_cast<std::size_t>(capacity));
        return d;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    return isType(dictionary, kCFStandInDictionaryTypeID)
               ? static_cast<CFIndex>(dictionary->entries.size())
               : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key) {
    // Sound because null values are never stored, so null can only mean absent.
    return CFDictionaryGetValue(dictionary, key) != nullptr;
}

// The result is borrowed: a caller that needs it after the entry is replaced or removed, or the
// dictionary is released, must retain it.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    if (!isType(dictionary, kCFStandInDictionaryTypeID)) return nullptr;
    for (const auto& [k, v] : dictionary->entries) {
        if (CFEqual(k, key)) return v;
    }
    return nullptr;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (!isType(dictionary, kCFStandInDictionaryTypeID) || key == nullptr || value == nullptr) {
        return;
    }
    auto it = findEntry(dictionary, key);
    // Retained before the old value is released: if both are the same object and the dictionary
    // holds its last reference, the other order would destroy it first. On replacement the
    // original key object and its position stay.
    CFRetain(value);
    if (it != dictionary->entries.end()) {
        CFRelease(it->second);
        it->second = value;
        return;
    }
    CFRetain(key);
    try {
        dictionary->entries.emplace_back(key, value);
    } catch (const std::bad_alloc&) {
        // The entry was not added, so both references just taken are returned and the dictionary
        // is as it was before.
        CFRelease(key);
        CFRelease(value);
    }
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key) {
    if (!isType(dictionary, kCFStandInDictionaryTypeID)) return;
    auto it = findEntry(dictionary, key);
    if (it == dictionary->entries.end()) return;
    // The key passed in may be the stored key itself, so it must not be read from here on; the
    // erase works by position and does not look into the objects. Later entries move up and keep
    // their order.
    CFRelease(it->first);
    CFRelease(it->second);
    dictionary->entries.erase(it);
}

// Each array that is given must have room for CFDictionaryGetCount entries, as no size is checked.
// Either may be null to skip it. Position i in both belongs to the same entry, and the references
// are borrowed.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys,
                                  const void** values) {
    if (!isType(dictionary, kCFStandInDictionaryTypeID)) return;
    std::size_t i = 0;
    for (const auto& [k, v] : dictionary->entries) {
        if (keys != nullptr) keys[i] = k;
        if (values != nullptr) values[i] = v;
        ++i;
    }
}
