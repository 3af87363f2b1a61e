#pragma once

// Parameter storage and bus state. An element holds the parameters of one bus (or of the
// global scope); an I/O element adds a stream format and a buffer allocated before rendering; an
// input element knows where its audio comes from. A scope is the list of its elements.
#include <AudioToolbox/AudioUnit.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "AudioBufferListAccess.h"

// The most channels one bus may carry.
inline constexpr UInt32 kMaxChannelsPerElement = 64;

class AUElement {
public:
    AUElement() = default;
    virtual ~AUElement() = default;
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    // Parameters 0..count-1, each a 32-bit float starting at 0, stored as given (never clamped).
    void UseIndexedParameters(UInt32 count);
    UInt32 GetNumberOfParameters() const { return mParameterCount; }
    bool HasParameter(AudioUnitParameterID id) const { return id < mParameterCount; }

    // Whole-value loads and stores: the audio thread reads while another thread writes.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const {
        return mParameters[id].load(std::memory_order_relaxed);
    }
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
        mParameters[id].store(value, std::memory_order_relaxed);
    }

private:
    std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mParameters;
    UInt32 mParameterCount = 0;
};

class AUIOElement : public AUElement {
public:
    AUIOElement();

    const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
    void SetStreamFormat(const AudioStreamBasicDescription& format) { mStreamFormat = format; }
    UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }

    // Sizes the element's own buffer for the stream format and the largest slice. Called when
    // the unit initialises, never while it renders.
    void AllocateBuffer(UInt32 maxFrames);

    // Points the list at the element's own buffer, sized for `frames`.
    AudioBufferList& PrepareBuffer(UInt32 frames);
    // Takes another list's buffers as the element's own for this render (processing in place).
    void SetBufferList(const AudioBufferList& list);
    AudioBufferList& GetBufferList() { return *mBufferList; }
    void CopyBufferContentsTo(AudioBufferList& destination, UInt32 frames) const;

    // Brings audio that a source delivered in buffers of its own into the element's storage, so
    // the list points at memory the unit owns (silence where a source left a channel empty).
    void GatherIntoOwnBuffer(UInt32 frames);

private:
    AudioStreamBasicDescription mStreamFormat;
    std::vector<AudioUnitParameterValue> mSamples;
    std::unique_ptr<std::byte[]> mListStorage;
    AudioBufferList* mBufferList = nullptr;
    UInt32 mChannelCapacity = 0;
    UInt32 mMaxFrames = 0;
};

class AUInputElement : public AUIOElement {
public:
    void SetConnection(const AudioUnitConnection& connection);
    void SetInputCallback(AURenderCallback proc, void* refCon);
    bool IsActive() const {
        return mCallback.inputProc != nullptr || mConnection.sourceAudioUnit != nullptr;
    }

    // Fills the element's buffer from its callback or connected unit.
    OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                       AudioUnitElement element, UInt32 frames);

private:
    AudioUnitConnection mConnection{};
    AURenderCallbackStruct mCallback{};
};

class AUOutputElement : public AUIOElement {};

class AUScope {
public:
    void Initialize(AudioUnitScope scope, UInt32 elementCount);
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
    AUElement* GetElement(AudioUnitElement element) const {
        return element < mElements.size() ? mElements[element].get() : nullptr;
    }
    AUIOElement* GetIOElement(AudioUnitElement element) const;

private:
    AudioUnitScope mScope = kAudioUnitScope_Global;
    std::vector<std::unique_ptr<AUElement>> mElements;
};

// The default I/O format: stereo, 44100 Hz, 32-bit native float, one buffer per channel.
AudioStreamBasicDescription CanonicalStreamFormat(Float64 sampleRate, UInt32 channels);
