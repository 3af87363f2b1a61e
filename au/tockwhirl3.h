#pragma once

// The click-track effect: stereo in, stereo out; the input is never read and the click is
// written to both channels. Parameters live in the base's global element; the engine state is
// the unit's own.
#include "AUEffectBase.h"
#include "engine/clock_state.h"

class Tockwhirl3 : public AUEffectBase {
public:
    // [main thread]
    explicit Tockwhirl3(AudioComponentInstance instance);

    // [any thread]
    ComponentResult Version() override;
    // [main thread]
    OSStatus Initialize() override;
    // [main thread] Starts the engine afresh: on initialise, on the host's reset, out of bypass.
    OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement) override;

    // [main thread]
    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, UInt32& outDataSize,
                             bool& outWritable) override;
    // [main thread]
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, void* outData) override;

    // [main thread]
    OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                              AudioUnitParameterInfo& outParameterInfo) override;
    // [main thread]
    OSStatus GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      CFArrayRef* outStrings) override;

    // [main thread]
    Float64 GetLatency() override;
    // [main thread]
    Float64 GetTailTime() override;
    // [main thread]
    bool SupportsTail() override { return true; }
    // [main thread]
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;

    // [audio thread] One slice: never allocates, locks or fails.
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                UInt32 inFramesToProcess) override;

private:
    tw3::ClockState mClock;
};
