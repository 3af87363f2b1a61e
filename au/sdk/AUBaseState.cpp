// The class-info state: the dictionary a host saves with a document or writes as a preset file.
// The parameter blob is big-endian: per element with parameters, its scope, element index and
// entry count, then each parameter's ID and the bit pattern of its 32-bit float value.
#include <bit>
#include <new>
#include <utility>
#include <vector>

#include "AUBase.h"

namespace {

constexpr SInt32 kCurrentSavedStateVersion = 0;
constexpr AudioUnitScope kSavedScopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input,
                                           kAudioUnitScope_Output};

// Owns one reference; a creation that failed is out of memory.
class CFHolder {
public:
    explicit CFHolder(CFTypeRef object) : mObject(object) {
        if (mObject == nullptr) throw std::bad_alloc();
    }
    ~CFHolder() { CFRelease(mObject); }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    CFTypeRef Get() const { return mObject; }
    CFTypeRef Release() { return std::exchange(mObject, nullptr); }

private:
    CFTypeRef mObject;
};

void AppendBigEndian(std::vector<UInt8>& bytes, UInt32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<UInt8>(value >> shift));
    }
}

UInt32 ReadBigEndian(const UInt8* p) {
    return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) |
           (static_cast<UInt32>(p[2]) << 8) | static_cast<UInt32>(p[3]);
}

void SetNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
    const CFHolder number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(dictionary, key, number.Get());
}

// True when the dictionary holds the key as a number equal to `expected`.
bool HasNumber(CFDictionaryRef dictionary, CFStringRef key, SInt32 expected) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    SInt32 number = 0;
    return CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number) &&
           number == expected;
}

struct SavedValue {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID id;
    AudioUnitParameterValue value;
};

// Reads the whole blob before anything is applied; false when a record runs past the end or
// bytes are left over that make no record.
bool ParseParameterData(const UInt8* bytes, std::size_t length, std::vector<SavedValue>& out) {
    constexpr std::size_t kHeader = 12;
    constexpr std::size_t kEntry = 8;
    std::size_t at = 0;
    while (at < length) {
        if (length - at < kHeader) return false;
        const UInt32 scope = ReadBigEndian(bytes + at);
        const UInt32 element = ReadBigEndian(bytes + at + 4);
        const UInt32 count = ReadBigEndian(bytes + at + 8);
        at += kHeader;
        if (count > (length - at) / kEntry) return false;
        for (UInt32 i = 0; i < count; ++i, at += kEntry) {
            out.push_back({scope, element, ReadBigEndian(bytes + at),
                           std::bit_cast<Float32>(ReadBigEndian(bytes + at + 4))});
        }
    }
    return true;
}

}  // namespace

OSStatus AUBase::SaveState(CFPropertyListRef* outData) {
    if (outData == nullptr) return kAudio_ParamError;
    const AudioComponentDescription description = GetComponentDescription();
    CFHolder state(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
    auto dictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(state.Get()));

    SetNumber(dictionary, CFSTR(kAUPresetVersionKey), kCurrentSavedStateVersion);
    SetNumber(dictionary, CFSTR(kAUPresetTypeKey), static_cast<SInt32>(description.componentType));
    SetNumber(dictionary, CFSTR(kAUPresetSubtypeKey),
              static_cast<SInt32>(description.componentSubType));
    SetNumber(dictionary, CFSTR(kAUPresetManufacturerKey),
              static_cast<SInt32>(description.componentManufacturer));

    std::vector<UInt8> blob;
    for (const AudioUnitScope scopeID : kSavedScopes) {
        const AUScope* scope = GetScope(scopeID);
        for (AudioUnitElement e = 0; e < scope->GetNumberOfElements(); ++e) {
            const AUElement* element = scope->GetElement(e);
            const UInt32 count = element == nullptr ? 0u : element->GetNumberOfParameters();
            if (count == 0) continue;
            AppendBigEndian(blob, scopeID);
            AppendBigEndian(blob, e);
            AppendBigEndian(blob, count);
            for (AudioUnitParameterID id = 0; id < count; ++id) {
                AppendBigEndian(blob, id);
                AppendBigEndian(blob, std::bit_cast<UInt32>(element->GetParameter(id)));
            }
        }
    }
    const CFHolder data(
        CFDataCreate(kCFAllocatorDefault, blob.data(), static_cast<CFIndex>(blob.size())));
    CFDictionarySetValue(dictionary, CFSTR(kAUPresetDataKey), data.Get());
    CFDictionarySetValue(dictionary, CFSTR(kAUPresetNameKey), mPresetName);

    // A set that ran out of memory leaves its entry out; such a state is not handed out.
    if (CFDictionaryGetCount(dictionary) != 6) throw std::bad_alloc();
    *outData = state.Release();
    return noErr;
}

OSStatus AUBase::RestoreState(CFPropertyListRef inData) {
    if (CFGetTypeID(inData) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    const auto dictionary = static_cast<CFDictionaryRef>(inData);
    const AudioComponentDescription description = GetComponentDescription();

    // Every check comes before the first change: a refused state leaves the unit as it was.
    if (CFDictionaryContainsKey(dictionary, CFSTR(kAUPresetPartKey)) ||
        !HasNumber(dictionary, CFSTR(kAUPresetVersionKey), kCurrentSavedStateVersion) ||
        !HasNumber(dictionary, CFSTR(kAUPresetTypeKey),
                   static_cast<SInt32>(description.componentType)) ||
        !HasNumber(dictionary, CFSTR(kAUPresetSubtypeKey),
                   static_cast<SInt32>(description.componentSubType)) ||
        !HasNumber(dictionary, CFSTR(kAUPresetManufacturerKey),
                   static_cast<SInt32>(description.componentManufacturer))) {
        return kAudioUnitErr_InvalidPropertyValue;
    }

    std::vector<SavedValue> values;
    if (const void* data = CFDictionaryGetValue(dictionary, CFSTR(kAUPresetDataKey))) {
        if (CFGetTypeID(data) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
        const auto blob = static_cast<CFDataRef>(data);
        if (!ParseParameterData(CFDataGetBytePtr(blob),
                                static_cast<std::size_t>(CFDataGetLength(blob)), values)) {
            return kAudioUnitErr_InvalidPropertyValue;
        }
    }

    CFStringRef name = CFSTR("Untitled");
    if (const void* saved = CFDictionaryGetValue(dictionary, CFSTR(kAUPresetNameKey))) {
        if (CFGetTypeID(saved) != CFStringGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
        name = static_cast<CFStringRef>(saved);
    }

    // Values for elements or parameters this unit does not have are passed over.
    for (const SavedValue& v : values) {
        AUElement* element = GetElement(v.scope, v.element);
        if (element != nullptr && element->HasParameter(v.id)) {
            (void)SetParameter(v.id, v.scope, v.element, v.value, 0);
        }
    }
    mPresetNumber = -1;
    SetPresetName(name);
    return noErr;
}
