#pragma once

// The click-track effect: stereo in, stereo out; the input is never read and the click is
// written to both channels. Parameters live in the base's global element; the engine state is
// the unit's own. The bundle's second component, Tockwhirl3Follow, is the same effect with a sixth
// parameter, Follow host: while it is on and the host gives its musical time through the host
// callbacks, the click plays on the host's tempo, bars and transport.
#include "AUEffectBase.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"

class Tockwhirl3 : public AUEffectBase {
public:
    // [main thread]
    explicit Tockwhirl3(AudioComponentInstance instance) : Tockwhirl3(instance, false) {}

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

    // [main thread]
    bool UsesHostCallbacks() const override { return mFollows; }

    // [audio thread] Asks the host for its musical time, then renders as the base does.
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;
    // [audio thread] One slice: never allocates, locks or fails.
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                UInt32 inFramesToProcess) override;

protected:
    // [main thread] `follows`: the following unit, with the Follow host parameter.
    Tockwhirl3(AudioComponentInstance instance, bool follows);

private:
    // [audio thread] The host's musical time at the render's first frame, from the callbacks it
    // gave; false when it gave none that answered (free mode).
    bool ReadHostTime(tw3::HostTime& time) const;

    const bool mFollows;
    tw3::ClockState mClock;
    tw3::FollowClock mFollow{};
    // The time for the next slice of this render: the host's at its first slice, then running
    // on from it (no position), as the engine takes a stretch without one.
    tw3::HostTime mSliceTime{};
    bool mHostGaveTime = false;
};

// The second component: the click with Follow host.
class Tockwhirl3Follow final : public Tockwhirl3 {
public:
    // [main thread]
    explicit Tockwhirl3Follow(AudioComponentInstance instance) : Tockwhirl3(instance, true) {}
};
