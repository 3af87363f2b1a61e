// How the unit describes its parameters to a host.
#include <cstring>

#include "au/parameters.h"
#include "au/tockwhirl3.h"
#include "engine/clock_state.h"

namespace {

constexpr AudioUnitParameterOptions kReadWrite =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;

struct Description {
    const char* name;
    CFStringRef cfName;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
};

Description DescriptionOf(AudioUnitParameterID id) {
    switch (id) {
        case kParamTempo:
            return {kParameterAName, CFSTR(kParameterAName), kAudioUnitParameterUnit_Indexed, 40.0f,
                    240.0f,          kDefaultTempo};
        case kParamCount:
            return {
                kParameterBName, CFSTR(kParameterBName), kAudioUnitParameterUnit_CustomUnit, 0.0f,
                32.0f,           kDefaultCount};
        case kParamTuple:
            return {kParameterCName, CFSTR(kParameterCName), kAudioUnitParameterUnit_Indexed, 0.0f,
                    16.0f,           kDefaultTuple};
        case kParamTriplet:
            return {kParameterDName,
                    CFSTR(kParameterDName),
                    kAudioUnitParameterUnit_Indexed,
                    0.0f,
                    1.0f,
                    kDefaultTriplet};
        default:
            return {kParameterEName,
                    CFSTR(kParameterEName),
                    kAudioUnitParameterUnit_Generic,
                    0.0f,
                    1.0f,
                    kDefaultFlavor};
    }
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
// map entry. Outside 0..32 (and for NaN) there is no entry and the text is empty.
CFStringRef CountUnitName(AudioUnitParameterValue count) {
    if (!(count > -1.0f && count < 33.0f)) return CFSTR("");
    return PulsesPerBarText(tw3::countMap[static_cast<int>(count)]);
}

}  // namespace

OSStatus Tockwhirl3::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo) {
    outParameterInfo.flags = kReadWrite;
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidParameter;
    if (inParameterID >= kNumberOfParameters) return kAudioUnitErr_InvalidParameter;

    const Description d = DescriptionOf(inParameterID);
    outParameterInfo.cfNameString = d.cfName;
    outParameterInfo.flags |= kAudioUnitParameterFlag_HasCFNameString;
    static_assert(sizeof(kParameterDName) <= sizeof(outParameterInfo.name));
    std::memcpy(outParameterInfo.name, d.name, std::strlen(d.name) + 1);

    outParameterInfo.unit = d.unit;
    if (inParameterID == kParamCount) {
        outParameterInfo.unitName = CountUnitName(AUEffectBase::GetParameter(kParamCount));
    }
    outParameterInfo.minValue = d.minValue;
    outParameterInfo.maxValue = d.maxValue;
    outParameterInfo.defaultValue = d.defaultValue;
    return noErr;
}
