// How the unit describes its parameters to a host: names, ranges and defaults from the
// parameter declaration, the unit kinds and Count's unit text from here.
#include <cstring>

#include "engine/clock_state.h"
#include "parameters.h"
#include "tockwhirl3.h"

namespace {

using tw3::ParameterId;

constexpr AudioUnitParameterOptions kReadWrite =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;

// How a host should show each value: Count names its pulses per bar in the unit text.
AudioUnitParameterUnit UnitOf(ParameterId id) {
    switch (id) {
        case ParameterId::tempo: return kAudioUnitParameterUnit_Indexed;
        case ParameterId::count: return kAudioUnitParameterUnit_CustomUnit;
        case ParameterId::tuple: return kAudioUnitParameterUnit_Indexed;
        case ParameterId::triplet: return kAudioUnitParameterUnit_Indexed;
        case ParameterId::flavor: return kAudioUnitParameterUnit_Generic;
    }
    return kAudioUnitParameterUnit_Generic;
}

// The name as a string constant that lives as long as the process.
CFStringRef CFNameOf(ParameterId id) {
    switch (id) {
        case ParameterId::tempo: return CFSTR(TW3_AU_PARAMETER_A_TEXT);
        case ParameterId::count: return CFSTR(TW3_AU_PARAMETER_B_TEXT);
        case ParameterId::tuple: return CFSTR(TW3_AU_PARAMETER_C_TEXT);
        case ParameterId::triplet: return CFSTR(TW3_AU_PARAMETER_D_TEXT);
        case ParameterId::flavor: return CFSTR(TW3_AU_PARAMETER_E_TEXT);
    }
    return CFSTR("");
}

// The pulses per bar of a count map entry, written in decimal; constants that live as long as
// the process.
CFStringRef PulsesPerBarText(int32_t pulses) {
    switch (pulses) {
        case 0: return CFSTR("0");
        case 1: return CFSTR("1");
        case 2: return CFSTR("2");
        case 3: return CFSTR("3");
        case 4: return CFSTR("4");
        case 5: return CFSTR("5");
        case 6: return CFSTR("6");
        case 7: return CFSTR("7");
        case 8: return CFSTR("8");
        case 9: return CFSTR("9");
        case 10: return CFSTR("10");
        case 11: return CFSTR("11");
        case 13: return CFSTR("13");
        case 16: return CFSTR("16");
        case 17: return CFSTR("17");
        case 19: return CFSTR("19");
        case 23: return CFSTR("23");
        case 24: return CFSTR("24");
        case 32: return CFSTR("32");
        default: return CFSTR("");
    }
}

// The Count unit text for a parameter value: the value truncated toward zero selects a count
// map entry. Outside the count range (and for NaN) there is no entry and the text is empty.
CFStringRef CountUnitName(AudioUnitParameterValue count) {
    constexpr auto kFirst = static_cast<float>(tw3::kCountIndexMin);
    constexpr auto kLast = static_cast<float>(tw3::kCountIndexMax);
    if (!(count > kFirst - 1.0f && count < kLast + 1.0f)) return CFSTR("");
    return PulsesPerBarText(tw3::countMap[static_cast<int>(count)]);
}

}  // namespace

OSStatus Tockwhirl3::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo) {
    outParameterInfo.flags = kReadWrite;
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidParameter;
    if (UsesHostCallbacks() && inParameterID == tw3::au::kFollowHostParameterId) {
        // The following unit's switch: on or off.
        outParameterInfo.cfNameString = CFSTR(TW3_AU_PARAMETER_FOLLOW_TEXT);
        outParameterInfo.flags |= kAudioUnitParameterFlag_HasCFNameString;
        static_assert(sizeof(kParameterFollowName) <= sizeof(outParameterInfo.name));
        std::memcpy(outParameterInfo.name, kParameterFollowName, sizeof kParameterFollowName);
        outParameterInfo.unit = kAudioUnitParameterUnit_Boolean;
        outParameterInfo.minValue = tw3::switchValue(false);
        outParameterInfo.maxValue = tw3::switchValue(true);
        outParameterInfo.defaultValue =
            tw3::switchValue(tw3::declarationOf(tw3::SwitchId::followHost).initial);
        return noErr;
    }
    const std::optional<ParameterId> id = tw3::parameterAt(inParameterID);
    if (!id) return kAudioUnitErr_InvalidParameter;
    const tw3::ParameterDeclaration& declared = tw3::declarationOf(*id);

    outParameterInfo.cfNameString = CFNameOf(*id);
    outParameterInfo.flags |= kAudioUnitParameterFlag_HasCFNameString;
    const char* name = tw3::au::nameOf(*id);
    static_assert(sizeof(kParameterDName) <= sizeof(outParameterInfo.name));
    std::memcpy(outParameterInfo.name, name, std::strlen(name) + 1);

    outParameterInfo.unit = UnitOf(*id);
    if (*id == ParameterId::count) {
        outParameterInfo.unitName =
            CountUnitName(AUEffectBase::GetParameter(tw3::au::parameterIdOf(ParameterId::count)));
    }
    outParameterInfo.minValue = static_cast<AudioUnitParameterValue>(declared.minimum);
    outParameterInfo.maxValue = static_cast<AudioUnitParameterValue>(declared.maximum);
    outParameterInfo.defaultValue = static_cast<AudioUnitParameterValue>(declared.naturalDefault);
    return noErr;
}
