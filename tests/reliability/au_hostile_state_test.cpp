// Saved states as a damaged or hostile preset file carries them: the identity numbers of the
// class-info dictionary written as reals far outside any integer, infinities or not-a-number.
// The unit must refuse each one as an invalid value and keep its parameters; in the sanitizer
// builds, converting such a real to an integer on the way would abort the test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include <AudioToolbox/AudioUnit.h>
#include "au_host/host.h"

namespace {

const char* const kIdentityKeys[] = {kAUPresetVersionKey, kAUPresetTypeKey, kAUPresetSubtypeKey,
                                     kAUPresetManufacturerKey};
const Float64 kHostileReals[] = {-1.7976931348623157e308,
                                 1e300,
                                 9.3e18,
                                 -9.3e18,
                                 0.5,
                                 std::numeric_limits<Float64>::infinity(),
                                 -std::numeric_limits<Float64>::infinity(),
                                 std::numeric_limits<Float64>::quiet_NaN()};

TEST(AuHostileState, IdentityNumbersAsOutOfRangeRealsAreRefusedAndChangeNothing) {
    for (const char* key : kIdentityKeys) {
        for (Float64 real : kHostileReals) {
            HostedUnit unit;
            ASSERT_EQ(unit.SetParameter(0, kAudioUnitScope_Global, 0, 97.0f), noErr);
            CFPropertyListRef state = nullptr;
            ASSERT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
                      noErr);
            ASSERT_EQ(unit.SetParameter(0, kAudioUnitScope_Global, 0, 150.0f), noErr);

            auto dictionary = static_cast<CFMutableDictionaryRef>(const_cast<void*>(state));
            CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
            CFNumberRef number = CFNumberCreate(nullptr, kCFNumberFloat64Type, &real);
            CFDictionarySetValue(dictionary, name, number);
            CFRelease(number);
            CFRelease(name);

            EXPECT_EQ(unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
                      kAudioUnitErr_InvalidPropertyValue)
                << key << " = " << real;
            EXPECT_EQ(unit.Parameter(0), 150.0f) << key << " = " << real;
            CFRelease(state);
        }
    }
}

}  // namespace
