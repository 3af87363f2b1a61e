// The parameter descriptions a host reads through the parameter-info property.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "au_host/host.h"
#include "case_printing.h"

namespace {

// CFStringGetCStringPtr may return null even for a valid string, when it has no UTF-8 bytes to
// point at directly. The marker then makes the comparison fail with readable text, where building
// a std::string from null would be undefined.
std::string Text(CFStringRef s) {
    const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    return p == nullptr ? std::string("<none>") : std::string(p);
}

// The parameter id travels in the element argument of GetProperty. The size the unit writes back
// is dropped here, so a caller learns only the status and what was put into info.
OSStatus Describe(HostedUnit& unit, AudioUnitScope scope, AudioUnitParameterID id,
                  AudioUnitParameterInfo& info) {
    UInt32 size = sizeof info;
    return unit.GetProperty(kAudioUnitProperty_ParameterInfo, scope, id, &info, &size);
}

// The three numbers are compared exactly, without a tolerance, so each must be the very Float32
// the unit reports. hasUnitName states only whether the pointer is set; the text behind it is
// checked by CountUnitName.
struct Expected {
    AudioUnitParameterID id;
    const char* name;
    AudioUnitParameterUnit unit;
    Float32 min, max, defaultValue;
    bool hasUnitName;
};

class ParameterDescription : public ::testing::TestWithParam<Expected> {};

TEST_P(ParameterDescription, MatchesTheTable) {
    HostedUnit unit;
    const Expected& e = GetParam();
    AudioUnitParameterInfo info;
    // Zeroing first means a field the unit leaves alone reads as 0 or null and not as stack
    // garbage. The clumpID and unitName checks below accept such an untouched field.
    std::memset(&info, 0, sizeof info);
    ASSERT_EQ(Describe(unit, kAudioUnitScope_Global, e.id, info), noErr);
    EXPECT_STREQ(info.name, e.name);
    EXPECT_EQ(Text(info.cfNameString), e.name);
    EXPECT_EQ(info.unit, e.unit);
    EXPECT_EQ(info.minValue, e.min);
    EXPECT_EQ(info.maxValue, e.max);
    EXPECT_EQ(info.defaultValue, e.defaultValue);
    // The whole word is compared, so an additional flag fails as surely as a missing one.
    EXPECT_EQ(info.flags, 0xC8000000u);
    // The equality above already rules this bit out. The separate check names the ownership rule:
    // the host is not asked to release cfNameString, and this test therefore reads it without a
    // CFRelease.
    EXPECT_EQ(info.flags & kAudioUnitParameterFlag_CFNameRelease, 0u);
    EXPECT_EQ(info.clumpID, 0u);
    EXPECT_EQ(info.unitName != nullptr, e.hasUnitName);
    // The description's default is what a fresh unit holds.
    EXPECT_EQ(unit.Parameter(e.id), e.defaultValue);
}

INSTANTIATE_TEST_SUITE_P(
    FiveParameters, ParameterDescription,
    ::testing::Values(
        Expected{0, "Tempo", kAudioUnitParameterUnit_Indexed, 40.0f, 240.0f, 120.0f, false},
        Expected{1, "Count", kAudioUnitParameterUnit_CustomUnit, 0.0f, 32.0f, 4.0f, true},
        Expected{2, "Tuple", kAudioUnitParameterUnit_Indexed, 0.0f, 16.0f, 4.0f, false},
        Expected{3, "Triplet", kAudioUnitParameterUnit_Indexed, 0.0f, 1.0f, 0.0f, false},
        Expected{4, "Flavor", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f, false}),
    tw3::test::CaseNames());

// An empty unitName stands for a string with no characters, not for a null pointer, which the test
// refuses for any value.
struct CountCase {
    Float32 value;
    const char* unitName;
};

std::string caseNameOf(const CountCase& c) { return tw3::test::caseName("Count", c.value); }

class CountUnitName : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountUnitName, FollowsTheCurrentValue) {
    HostedUnit unit;
    // The write has to succeed for values outside the map too, such as 33 or NaN: they are stored
    // as sent, and only the text derived from them is empty.
    ASSERT_EQ(unit.SetParameter(1, kAudioUnitScope_Global, 0, GetParam().value), noErr);
    AudioUnitParameterInfo info{};
    ASSERT_EQ(Describe(unit, kAudioUnitScope_Global, 1, info), noErr);
    // Stopping here keeps a null string from reaching Text, which passes its argument straight to
    // CoreFoundation.
    ASSERT_NE(info.unitName, nullptr) << "the unit name is always a valid string";
    EXPECT_EQ(Text(info.unitName), GetParam().unitName);
    EXPECT_EQ(info.minValue, 0.0f) << "the rest is filled in as usual";
    EXPECT_EQ(info.maxValue, 32.0f);
    EXPECT_STREQ(info.name, "Count");
    // Describing reads the value and changes nothing.
    const Float32 now = unit.Parameter(1);
    // NaN is unequal to itself, so the NaN case needs the second half of the condition; with ==
    // alone it would fail although the stored value is unchanged.
    EXPECT_TRUE(now == GetParam().value || (std::isnan(now) && std::isnan(GetParam().value)));
}

// Every count index, fractions that truncate toward zero, and values outside the map, which
// have no text.
INSTANTIATE_TEST_SUITE_P(
    Values, CountUnitName,
    ::testing::Values(
        CountCase{0, "0"}, CountCase{1, "1"}, CountCase{2, "2"}, CountCase{3, "3"},
        CountCase{4, "4"}, CountCase{5, "5"}, CountCase{6, "6"}, CountCase{7, "7"},
        CountCase{8, "8"}, CountCase{9, "9"}, CountCase{10, "10"}, CountCase{11, "11"},
        CountCase{12, "11"}, CountCase{13, "11"}, CountCase{14, "11"}, CountCase{15, "13"},
        CountCase{16, "16"}, CountCase{17, "13"}, CountCase{18, "13"}, CountCase{19, "17"},
        CountCase{20, "17"}, CountCase{21, "17"}, CountCase{22, "17"}, CountCase{23, "19"},
        CountCase{24, "24"}, CountCase{25, "19"}, CountCase{26, "19"}, CountCase{27, "19"},
        CountCase{28, "23"}, CountCase{29, "23"}, CountCase{30, "23"}, CountCase{31, "23"},
        CountCase{32, "32"}, CountCase{12.9f, "11"}, CountCase{-0.5f, "0"}, CountCase{15.99f, "13"},
        CountCase{32.7f, "32"}, CountCase{33.0f, ""}, CountCase{-1.0f, ""}, CountCase{1.0e9f, ""},
        CountCase{-INFINITY, ""}, CountCase{NAN, ""}),
    tw3::test::CaseNames());

struct RefusedCase {
    AudioUnitScope scope;
    AudioUnitParameterID id;
};

std::string caseNameOf(const RefusedCase& c) {
    return tw3::test::caseName("Scope", c.scope, "Parameter", c.id);
}

class RefusedDescription : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDescription, IsInvalidParameterAndLeavesTheRecordAlone) {
    HostedUnit unit;
    AudioUnitParameterInfo info;
    std::memset(&info, 0xAB, sizeof info);
    AudioUnitParameterInfo before;
    std::memcpy(&before, &info, sizeof info);
    EXPECT_EQ(Describe(unit, GetParam().scope, GetParam().id, info),
              kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedDescription,
                         ::testing::Values(RefusedCase{kAudioUnitScope_Global, 5},
                                           RefusedCase{kAudioUnitScope_Global, 1000},
                                           RefusedCase{kAudioUnitScope_Input, 0},
                                           RefusedCase{kAudioUnitScope_Output, 1},
                                           RefusedCase{kAudioUnitScope_Input, 5}),
                         tw3::test::CaseNames());

}  // namespace
