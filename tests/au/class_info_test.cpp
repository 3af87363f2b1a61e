// The class-info state: what the base saves, the .aupreset file a host writes from it, and
// what a restore accepts and refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <CoreFoundation/CFPropertyList.h>
#include "au/registration.h"
#include "case_printing.h"
#include "session.h"

namespace {

// One reference, released at the end of the scope.
struct CFOwned {
    // The destructor releases without looking, and CFRelease does not take null, so a holder made
    // empty must be given an object before its scope ends.
    CFTypeRef object = nullptr;
    CFOwned() = default;
    explicit CFOwned(CFTypeRef o) : object(o) {}
    ~CFOwned() { CFRelease(object); }
    // A copy would release the same reference a second time.
    CFOwned(const CFOwned&) = delete;
    CFOwned& operator=(const CFOwned&) = delete;
};

// Asks the unit for its state and hands the reference to the holder. The returned pointer is the
// same object, borrowed: it is valid only while the holder lives.
CFDictionaryRef SaveClassInfo(HostedUnit& unit, CFOwned& holder) {
    CFPropertyListRef state = nullptr;
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    holder.object = state;
    EXPECT_EQ(CFGetTypeID(state), CFDictionaryGetTypeID());
    return static_cast<CFDictionaryRef>(state);
}

// A new, empty dictionary, owned by `holder`, for a test to fill with entries of a saved state.
CFMutableDictionaryRef NewState(CFOwned& holder) {
    // Capacity 0 sets no limit. The type callbacks make the dictionary retain what is put in and
    // release it on removal, so callers may drop their own references straight after an insertion.
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    holder.object = state;
    return state;
}

// A copy of all six entries of a saved state, owned by `holder`.
CFMutableDictionaryRef CopyOfState(CFDictionaryRef saved, CFOwned& holder) {
    // The copy is shallow: both dictionaries share the entry objects. The saved state still stays
    // as it was, because the helpers below replace entries and do not alter the objects.
    CFMutableDictionaryRef state = NewState(holder);
    std::vector<const void*> keys(6), values(6);
    // CFDictionaryGetKeysAndValues takes no length and writes as many pointers as the dictionary
    // holds, so the two vectors must match its count. The six are version, type, subtype,
    // manufacturer, name and data.
    EXPECT_EQ(CFDictionaryGetCount(saved), 6);
    CFDictionaryGetKeysAndValues(saved, keys.data(), values.data());
    for (std::size_t i = 0; i < keys.size(); ++i) CFDictionarySetValue(state, keys[i], values[i]);
    return state;
}

// The property's value is the reference itself, so Set passes the address of the pointer and the
// pointer's size, not the dictionary's contents.
OSStatus RestoreClassInfo(HostedUnit& unit, CFPropertyListRef state) {
    return unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

// Reads a number entry as 64 bits whatever width it was stored in. The key must be present, since
// CFGetTypeID needs an object; a failed conversion leaves -1.
SInt64 NumberAt(CFDictionaryRef d, const char* key) {
    CFOwned k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    const void* v = CFDictionaryGetValue(d, k.object);
    SInt64 n = -1;
    EXPECT_EQ(CFGetTypeID(v), CFNumberGetTypeID()) << key;
    CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &n);
    return n;
}

std::string PresetName(HostedUnit& unit) {
    AUPreset preset{};
    EXPECT_EQ(unit.Get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), noErr);
    // The text is copied before the release, as the pointer belongs to the CFString. The release
    // is the caller's duty for the name that comes with the preset.
    std::string name = CFStringGetCStringPtr(preset.presetName, kCFStringEncodingUTF8);
    CFRelease(preset.presetName);
    return name;
}

OSStatus NamePreset(HostedUnit& unit, const char* name) {
    CFOwned text(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    // A negative number marks a preset of the user's own, known by its name alone, not an entry in
    // the unit's factory list. The local string is released on return, so a name read back later
    // is one the unit has kept for itself.
    const AUPreset preset{-1, static_cast<CFStringRef>(text.object)};
    return unit.Set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset);
}

constexpr tw3::NaturalValues kSettings = {97.5f, 12.9f, 4.5f, 1.0f, 0.8f};

// ASSERT_EQ leaves only this helper when it fails; the calling test is marked as failed but runs
// on.
void SetSettings(HostedUnit& unit) { ASSERT_EQ(unit.SetParameters(kSettings), noErr); }

// Pins the saved format byte for byte, since presets already on disk depend on it. The type is
// checked against a literal as well as the constant, so changing the constant alone cannot pass.
TEST(ClassInfo, SavesIdentityNameAndTheParameterBlob) {
    HostedUnit unit;
    CFOwned holder;
    CFDictionaryRef state = SaveClassInfo(unit, holder);
    EXPECT_EQ(NumberAt(state, "version"), 0);
    EXPECT_EQ(NumberAt(state, "type"), 0x61756678);
    EXPECT_EQ(NumberAt(state, "type"), kComponentType);
    EXPECT_EQ(NumberAt(state, "subtype"), kComponentSubtype);
    EXPECT_EQ(NumberAt(state, "manufacturer"), kComponentManufacturer);
    // The saved codes must also match the Info.plist, where a host learns them. The cast brings
    // the 64-bit number to the unsigned type of the registration's field.
    EXPECT_EQ(static_cast<OSType>(NumberAt(state, "subtype")),
              Registration().description.componentSubType);
    EXPECT_EQ(static_cast<OSType>(NumberAt(state, "manufacturer")),
              Registration().description.componentManufacturer);

    const void* name = CFDictionaryGetValue(state, CFSTR("name"));
    ASSERT_EQ(CFGetTypeID(name), CFStringGetTypeID());
    EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(name), kCFStringEncodingUTF8),
                 "Untitled");

    const void* data = CFDictionaryGetValue(state, CFSTR("data"));
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    const auto blob = static_cast<CFDataRef>(data);
    // Global scope, element 0, five entries: ID and big-endian float bits of each default.
    const std::vector<UInt8> expected = {0, 0, 0, 0, 0,    0,    0,    0,    0, 0,
                                         0, 5, 0, 0, 0,    0,    0x42, 0xF0, 0, 0,  // Tempo 120
                                         0, 0, 0, 1, 0x40, 0x80, 0,    0,           // Count 4
                                         0, 0, 0, 2, 0x40, 0x80, 0,    0,           // Tuple 4
                                         0, 0, 0, 3, 0,    0,    0,    0,           // Triplet 0
                                         0, 0, 0, 4, 0x3F, 0,    0,    0};          // Flavor 0.5
    // Three 4-byte header words and five 8-byte entries: 12 + 5 * 8 = 52. The length is asserted
    // first because the comparison reads 52 bytes from the raw pointer. Tempo's 120.0f, for
    // example, has the bits 0x42F00000 and is stored as 42 F0 00 00.
    ASSERT_EQ(CFDataGetLength(blob), 52);
    EXPECT_EQ(std::vector<UInt8>(CFDataGetBytePtr(blob), CFDataGetBytePtr(blob) + 52), expected);
}

TEST(ClassInfo, PresetFileRestoresIntoANewInstanceWithIdenticalSound) {
    const char* folder = std::getenv("TMPDIR");
    const std::string file =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tockwhirl3-" +
        std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".aupreset";
    {
        // The donor unit and its state end with this block, so what the second half restores can
        // come only from the file.
        HostedUnit unit;
        SetSettings(unit);
        ASSERT_EQ(NamePreset(unit, "Groove"), noErr);
        CFOwned holder;
        CFDictionaryRef state = SaveClassInfo(unit, holder);
        CFOwned xml(
            CFPropertyListCreateData(nullptr, state, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
        ASSERT_NE(xml.object, nullptr);
        const auto bytes = static_cast<CFDataRef>(xml.object);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(CFDataGetBytePtr(bytes), 1, static_cast<std::size_t>(CFDataGetLength(bytes)),
                    out);
        std::fclose(out);
    }

    const std::string text = ReadFile(file);
    // Removed before the checks that follow, so a failure in them leaves no file behind.
    std::remove(file.c_str());
    EXPECT_NE(text.find("<key>manufacturer</key>"), std::string::npos);
    EXPECT_NE(text.find("<string>Groove</string>"), std::string::npos);
    CFOwned data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size())));
    CFOwned restored(CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(data.object), 0,
                                                  nullptr, nullptr));
    ASSERT_EQ(CFGetTypeID(restored.object), CFDictionaryGetTypeID());

    // The state is restored before Initialise is called, so the values must also survive
    // initialisation to be heard in the render below.
    Session fresh(30, false);
    ASSERT_EQ(RestoreClassInfo(fresh.unit, restored.object), noErr);
    for (AudioUnitParameterID id = 0; id < tw3::kParameterCount; ++id) {
        // Exact equality is right here: the XML carries the blob as encoded bytes, so no value
        // passes through decimal text and loses bits.
        EXPECT_EQ(fresh.unit.Parameter(id), kSettings[id]) << "parameter " << id;
    }
    EXPECT_EQ(PresetName(fresh.unit), "Groove");

    Session original(30, false);
    SetSettings(original.unit);
    // Both sessions are initialised with the same argument, so that a difference in sound points
    // to the settings.
    fresh.Initialise(31);
    original.Initialise(31);
    const StereoSamples restoredSound = fresh.RenderBlocks(100, 1024);
    EXPECT_TRUE(SameSamples(restoredSound, original.RenderBlocks(100, 1024)));
    // Tempo and Count are cut, not rounded: 97.5 gives 97 and 12.9 gives 12, where rounding would
    // give 98 and 13. Tuple keeps its fraction. The floats are widened because 0.8f is about
    // 0.800000012 as a double, which is not the double 0.8.
    const tw3::ClockSettings expected{97, 12, static_cast<double>(4.5f), true,
                                      static_cast<double>(0.8f)};
    // Two units could agree and both be wrong, so the sound is also held against the expected
    // render for these settings.
    EXPECT_TRUE(SameSamples(restoredSound, fresh.Expected(expected, 100, 1024)));
}

// A saved state of this unit with one thing spoilt.
using Spoil = std::function<void(CFMutableDictionaryRef)>;

// Replaces the entry, or adds it when the key is new. The dictionary retains key and number, so
// both local references can go on return.
void SetNumber(CFMutableDictionaryRef d, const char* key, SInt64 value) {
    CFOwned k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    CFOwned n(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
    CFDictionarySetValue(d, k.object, n.object);
}

void SetBytes(CFMutableDictionaryRef d, const std::vector<UInt8>& bytes) {
    // CFDataCreate copies the bytes, so the vector need not outlive the call.
    CFOwned blob(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
    CFDictionarySetValue(d, CFSTR("data"), blob.object);
}

// Returns a copy for the spoiling cases to edit; the dictionary changes only when SetBytes puts
// the result back.
std::vector<UInt8> SavedBytes(CFDictionaryRef d) {
    const auto blob = static_cast<CFDataRef>(CFDictionaryGetValue(d, CFSTR("data")));
    return {CFDataGetBytePtr(blob), CFDataGetBytePtr(blob) + CFDataGetLength(blob)};
}

struct BadState {
    const char* name;
    Spoil spoil;
};

class RefusedState : public ::testing::TestWithParam<BadState> {};

// A refusal must be whole. Many cases, such as NameNotText, leave the data entry valid, so a
// restore that wrote parameters before finishing its checks would leave Tempo at 97.5 instead of
// 120, and one that took the name early would show Donor instead of Mine.
TEST_P(RefusedState, IsInvalidPropertyValueAndChangesNothing) {
    // A state saved from a unit with other values, spoilt, offered to a unit with known values.
    HostedUnit donor;
    SetSettings(donor);
    ASSERT_EQ(NamePreset(donor, "Donor"), noErr);
    CFOwned holder;
    CFDictionaryRef saved = SaveClassInfo(donor, holder);
    CFOwned copy;
    CFMutableDictionaryRef state = CopyOfState(saved, copy);
    GetParam().spoil(state);

    HostedUnit unit;
    ASSERT_EQ(NamePreset(unit, "Mine"), noErr);
    EXPECT_EQ(RestoreClassInfo(unit, state), kAudioUnitErr_InvalidPropertyValue);
    const Float32 defaults[] = {120.0f, 4.0f, 4.0f, 0.0f, 0.5f};
    for (AudioUnitParameterID id = 0; id < tw3::kParameterCount; ++id)
        EXPECT_EQ(unit.Parameter(id), defaults[id]);
    EXPECT_EQ(PresetName(unit), "Mine");
}

// Each case spoils one entry and leaves the rest valid, so the refusal can be laid to that entry.
// VersionAsText has the right digit in the wrong type, and PartPreset adds a seventh entry to the
// usual six.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, RefusedState,
    ::testing::Values(
        BadState{"VersionMissing", [](auto d) { CFDictionaryRemoveValue(d, CFSTR("version")); }},
        BadState{"VersionOne", [](auto d) { SetNumber(d, "version", 1); }},
        BadState{"VersionAsText",
                 [](auto d) { CFDictionarySetValue(d, CFSTR("version"), CFSTR("0")); }},
        BadState{"TypeOfAnInstrument", [](auto d) { SetNumber(d, "type", 0x61756D75); }},
        BadState{"TypeMissing", [](auto d) { CFDictionaryRemoveValue(d, CFSTR("type")); }},
        BadState{"OtherSubtype", [](auto d) { SetNumber(d, "subtype", kComponentSubtype + 1); }},
        BadState{"OtherManufacturer", [](auto d) { SetNumber(d, "manufacturer", 0x6170706C); }},
        BadState{"ManufacturerMissing",
                 [](auto d) { CFDictionaryRemoveValue(d, CFSTR("manufacturer")); }},
        BadState{"DataNotData", [](auto d) { CFDictionarySetValue(d, CFSTR("data"), CFSTR("x")); }},
        BadState{"DataShort",
                 [](auto d) {
                     auto bytes = SavedBytes(d);
                     // Leaves 51 of 52 bytes, so the last entry's value is one byte short.
                     bytes.pop_back();
                     SetBytes(d, bytes);
                 }},
        BadState{"DataHeaderOnly",
                 [](auto d) {
                     auto bytes = SavedBytes(d);
                     // Keeps the three header words alone; their count still promises five
                     // entries.
                     bytes.resize(12);
                     SetBytes(d, bytes);
                 }},
        BadState{"DataCountTooLarge",
                 [](auto d) {
                     auto bytes = SavedBytes(d);
                     // Byte 11 is the low byte of the big-endian entry count. With 6 in it the
                     // blob would need 12 + 6 * 8 = 60 bytes, but it has 52.
                     bytes[11] = 6;
                     SetBytes(d, bytes);
                 }},
        BadState{"DataTrailingBytes",
                 [](auto d) {
                     auto bytes = SavedBytes(d);
                     // All five entries are complete, but the four bytes left over are too few for
                     // another 12-byte header.
                     bytes.insert(bytes.end(), {0, 0, 0, 0});
                     SetBytes(d, bytes);
                 }},
        BadState{"NameNotText", [](auto d) { SetNumber(d, "name", 3); }},
        BadState{"PartPreset", [](auto d) { SetNumber(d, "part", 0); }}),
    tw3::test::CaseNames());

TEST(ClassInfo, RestoreRefusesWhatIsNotADictionary) {
    HostedUnit unit;
    EXPECT_EQ(RestoreClassInfo(unit, CFSTR("preset")), kAudioUnitErr_InvalidPropertyValue);
    // Set still passes a valid address here; it is the reference stored there that is null.
    EXPECT_EQ(RestoreClassInfo(unit, nullptr), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit.Parameter(0), 120.0f);
}

// The four identity entries are enough for a restore. Without data the parameters stay as they
// are, but a missing name does not keep the old one: Mine becomes Untitled.
TEST(ClassInfo, StateWithoutDataOrNameKeepsValuesAndNamesItUntitled) {
    HostedUnit donor;
    CFOwned holder;
    CFDictionaryRef saved = SaveClassInfo(donor, holder);
    CFOwned copy;
    CFMutableDictionaryRef state = NewState(copy);
    for (const char* key : {"version", "type", "subtype", "manufacturer"}) {
        CFOwned k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
        CFDictionarySetValue(state, k.object, CFDictionaryGetValue(saved, k.object));
    }
    HostedUnit unit;
    // Values other than the defaults show that the parameters are kept, not reset.
    SetSettings(unit);
    ASSERT_EQ(NamePreset(unit, "Mine"), noErr);
    ASSERT_EQ(RestoreClassInfo(unit, state), noErr);
    for (AudioUnitParameterID id = 0; id < tw3::kParameterCount; ++id)
        EXPECT_EQ(unit.Parameter(id), kSettings[id]);
    EXPECT_EQ(PresetName(unit), "Untitled");
}

// A well-formed blob may name parameters or elements the unit does not have: those values are
// skipped and the rest applied, unlike a blob with broken lengths, which is refused whole.
TEST(ClassInfo, ValuesForParametersTheUnitLacksArePassedOver) {
    HostedUnit donor;
    CFOwned holder;
    CFDictionaryRef saved = SaveClassInfo(donor, holder);
    CFOwned copy;
    CFMutableDictionaryRef state = CopyOfState(saved, copy);
    // Global element 0: Tempo 90 and a sixth parameter; input element 3, which does not exist.
    const UInt32 ninety = std::bit_cast<UInt32>(90.0f);
    // Two groups follow each other, each with its own scope, element and count. The first has two
    // entries, 12 + 2 * 8 = 28 bytes: ID 0 with 90.0f, whose bits 0x42B40000 end in two zero
    // bytes, and ID 9 with 1.0f, beyond the unit's IDs 0 to 4. The second has one entry, 12 + 8 =
    // 20 bytes, giving 48 in all.
    const std::vector<UInt8> bytes = {0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      2,
                                      0,
                                      0,
                                      0,
                                      0,
                                      UInt8(ninety >> 24),
                                      UInt8(ninety >> 16),
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      9,
                                      0x3F,
                                      0x80,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      1,
                                      0,
                                      0,
                                      0,
                                      3,
                                      0,
                                      0,
                                      0,
                                      1,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0x3F,
                                      0x80,
                                      0,
                                      0};
    SetBytes(state, bytes);
    HostedUnit unit;
    ASSERT_EQ(RestoreClassInfo(unit, state), noErr);
    // The second group also carries ID 0, with 1.0f, so 90 here shows that its value did not reach
    // the global Tempo.
    EXPECT_EQ(unit.Parameter(0), 90.0f);
    // Count is not in the blob and keeps its default.
    EXPECT_EQ(unit.Parameter(1), 4.0f);
}

}  // namespace
