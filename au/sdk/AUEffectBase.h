#pragma once

// An effect: one input bus and one output bus, optionally processed in place, with bypass.
#include <atomic>

#include "AUBase.h"

class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace = true);

    OSStatus Initialize() override;

    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, UInt32& outDataSize,
                             bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, const void* inData,
                         UInt32 inDataSize) override;

    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override {
        return !IsInitialized();
    }

    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;
    OSStatus ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                   UInt32 inSliceFramesToProcess,
                                   UInt32 inTotalBufferFrames) override;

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
