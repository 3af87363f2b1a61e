#include "tockwhirl3.h"

#include "au/registration.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "parameters.h"

Tockwhirl3::Tockwhirl3(AudioComponentInstance instance, bool follows)
    : AUEffectBase(instance, true),
      mFollows(follows),
      mClock{} {  // zeroed, not reset: Initialize resets it
    CreateElements();
    Globals()->UseIndexedParameters(follows ? tw3::kParameterCount + 1 : tw3::kParameterCount);
    constexpr tw3::NaturalValues kDefaults = tw3::naturalDefaults();
    for (const tw3::ParameterId id : tw3::kParameterIds) {
        AUEffectBase::SetParameter(tw3::au::parameterIdOf(id), kDefaults[tw3::indexOf(id)]);
    }
    if (follows) {
        AUEffectBase::SetParameter(
            tw3::au::kFollowHostParameterId,
            tw3::switchValue(tw3::declarationOf(tw3::SwitchId::followHost).initial));
    }
}

ComponentResult Tockwhirl3::Version() { return static_cast<ComponentResult>(kComponentVersion); }

OSStatus Tockwhirl3::Initialize() {
    const OSStatus result = AUEffectBase::Initialize();
    if (result == noErr) (void)Reset(kAudioUnitScope_Global, 0);
    return result;
}

OSStatus Tockwhirl3::Reset(AudioUnitScope, AudioUnitElement) {
    tw3::resetClockState(mClock);
    tw3::resetFollowClock(mFollow);
    return noErr;
}

OSStatus Tockwhirl3::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize,
                                     bool& outWritable) {
    return AUEffectBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus Tockwhirl3::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, void* outData) {
    return AUEffectBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus Tockwhirl3::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;  // no parameter has named values
}

// Zero frames at the current rate. The rate goes through the engine's usable range first, so a
// degenerate rate cannot turn the zero into a NaN.
Float64 Tockwhirl3::GetLatency() { return (1.0 / tw3::usableSampleRate(GetSampleRate())) * 0.0; }

Float64 Tockwhirl3::GetTailTime() { return (1.0 / tw3::usableSampleRate(GetSampleRate())) * 0.0; }

UInt32 Tockwhirl3::SupportedNumChannels(const AUChannelInfo** outInfo) {
    // One table for the process, fixed before any unit opens: units initialised on several
    // threads at once read it together, and writing it on every query would race them.
    static constexpr AUChannelInfo kChannels[1] = {{2, 2}};
    if (outInfo != nullptr) *outInfo = kChannels;
    return 1;
}
