#pragma once

// An effect: one input bus and one output bus, optionally processed in place, with bypass.
#include <atomic>

#include "AUBase.h"

class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace = true);

    // [main thread]
    OSStatus Initialize() override;

    // [main thread]
    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, UInt32& outDataSize,
                             bool& outWritable) override;
    // [main thread]
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, void* outData) override;
    // [main thread]
    OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, const void* inData,
                         UInt32 inDataSize) override;

    // [main thread]
    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override {
        return !IsInitialized();
    }

    // [audio thread]
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;
    // [audio thread]
    OSStatus ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                   UInt32 inSliceFramesToProcess,
                                   UInt32 inTotalBufferFrames) override;

    // [audio thread]
    // The effect's work for one slice; the input has been pulled and the output prepared.
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags,
                                        const AudioBufferList& inBuffer, AudioBufferList& outBuffer,
                                        UInt32 inFramesToProcess);

    // Global-scope parameters by ID, as the effect stores them.
    using AUBase::GetParameter;
    using AUBase::SetParameter;
    AudioUnitParameterValue GetParameter(AudioUnitParameterID paramID) {
        return Globals()->GetParameter(paramID);
    }
    void SetParameter(AudioUnitParameterID paramID, AudioUnitParameterValue value) {
        Globals()->SetParameter(paramID, value);
    }

    // Switched from property requests while the audio thread reads them, hence atomic.
    bool ProcessesInPlace() const { return mProcessesInPlace.load(std::memory_order_relaxed); }
    void SetProcessesInPlace(bool inProcessesInPlace) {
        mProcessesInPlace.store(inProcessesInPlace, std::memory_order_relaxed);
    }
    bool IsBypassEffect() const { return mBypassEffect.load(std::memory_order_relaxed); }
    void SetBypassEffect(bool inFlag) { mBypassEffect.store(inFlag, std::memory_order_relaxed); }

private:
    std::atomic<bool> mProcessesInPlace;
    std::atomic<bool> mBypassEffect{false};
};
