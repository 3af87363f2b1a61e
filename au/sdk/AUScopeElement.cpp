#include "AUScopeElement.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr UInt32 kBytesPerSample = sizeof(AudioUnitParameterValue);
}

AudioStreamBasicDescription CanonicalStreamFormat(Float64 sampleRate, UInt32 channels) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    // Two groups of flags, two enumerations: joined as the plain flag word they both are.
    format.mFormatFlags = AudioFormatFlags{kAudioFormatFlagsNativeFloatPacked} |
                          AudioFormatFlags{kAudioFormatFlagIsNonInterleaved};
    format.mBytesPerPacket = kBytesPerSample;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = kBytesPerSample;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 8 * kBytesPerSample;
    return format;
}

// Replaces the whole array and drops earlier values. The accessors index it without a lock, so no
// other thread may be using the element meanwhile.
void AUElement::UseIndexedParameters(UInt32 count) {
    auto values = std::make_unique<std::atomic<AudioUnitParameterValue>[]>(count);
    for (UInt32 i = 0; i < count; ++i) values[i].store(0.0f, std::memory_order_relaxed);
    mParameters = std::move(values);
    mParameterCount = count;
}

AUIOElement::AUIOElement() : mStreamFormat(CanonicalStreamFormat(44100.0, 2)) {}

void AUIOElement::AllocateBuffer(UInt32 maxFrames) {
    const UInt32 channels = NumberChannels();
    // The list storage only grows; a smaller channel count reuses it, and mChannelCapacity keeps
    // the larger size.
    if (channels > mChannelCapacity || mListStorage == nullptr) {
        mListStorage = std::make_unique<std::byte[]>(AudioBufferListSize(channels));
        mBufferList = new (mListStorage.get()) AudioBufferList{};
        mChannelCapacity = channels;
    }
    // Channels lie maxFrames apart: 2 channels of 512 frames take 1024 floats, with channel 1 at
    // index 512. The assign may move the samples, so PrepareBuffer must refresh the pointers
    // afterwards.
    mSamples.assign(static_cast<std::size_t>(channels) * maxFrames, 0.0f);
    mMaxFrames = maxFrames;
    PrepareBuffer(0);
}

AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames) {
    // The format can change after allocation; the cap keeps entries inside the allocated list.
    const UInt32 channels = std::min(NumberChannels(), mChannelCapacity);
    mBufferList->mNumberBuffers = channels;
    for (UInt32 c = 0; c < channels; ++c) {
        AudioBuffer& buffer = AudioBufferAt(*mBufferList, c);
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = frames * kBytesPerSample;
        // The stride is mMaxFrames even for a shorter slice, so frames must not exceed it.
        buffer.mData = mSamples.data() + static_cast<std::size_t>(c) * mMaxFrames;
    }
    return *mBufferList;
}

void AUIOElement::SetBufferList(const AudioBufferList& list) {
    const UInt32 channels = std::min(list.mNumberBuffers, mChannelCapacity);
    mBufferList->mNumberBuffers = channels;
    // Copies pointers and sizes, not samples, so the lender's memory must outlive their use here.
    for (UInt32 c = 0; c < channels; ++c) AudioBufferAt(*mBufferList, c) = AudioBufferAt(list, c);
}

void AUIOElement::CopyBufferContentsTo(AudioBufferList& destination, UInt32 frames) const {
    const UInt32 channels = std::min(destination.mNumberBuffers, mBufferList->mNumberBuffers);
    const std::size_t bytes = static_cast<std::size_t>(frames) * kBytesPerSample;
    for (UInt32 c = 0; c < channels; ++c) {
        AudioBuffer& to = AudioBufferAt(destination, c);
        const AudioBuffer& from = AudioBufferAt(*mBufferList, c);
        if (to.mData != from.mData) std::memmove(to.mData, from.mData, bytes);
        to.mDataByteSize = frames * kBytesPerSample;
    }
}

void AUIOElement::GatherIntoOwnBuffer(UInt32 frames) {
    // The source may have changed the count, so it is read here and reset only after the loop.
    const UInt32 delivered = mBufferList->mNumberBuffers;
    const UInt32 channels = std::min(NumberChannels(), mChannelCapacity);
    const std::size_t bytes = static_cast<std::size_t>(frames) * kBytesPerSample;
    for (UInt32 c = 0; c < channels; ++c) {
        AudioBuffer& buffer = AudioBufferAt(*mBufferList, c);
        AudioUnitParameterValue* own = mSamples.data() + static_cast<std::size_t>(c) * mMaxFrames;
        // A short buffer is silenced whole: for 512 frames, 1024 bytes instead of 2048 gives
        // silence, not a partial copy.
        if (c >= delivered || buffer.mData == nullptr ||
            buffer.mDataByteSize < frames * kBytesPerSample) {
            std::memset(own, 0, bytes);
        } else if (buffer.mData != own) {
            std::memmove(own, buffer.mData, bytes);
        }
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = frames * kBytesPerSample;
        buffer.mData = own;
    }
    mBufferList->mNumberBuffers = channels;
}

void AUInputElement::SetConnection(const AudioUnitConnection& connection) {
    mConnection = connection;
    // A real connection displaces the callback, and a real callback the connection, so at most one
    // source is set; clearing one leaves the other.
    if (connection.sourceAudioUnit != nullptr) mCallback = {};
}

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon) {
    mCallback = {proc, refCon};
    if (proc != nullptr) mConnection = {};
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags,
                                   const AudioTimeStamp& timeStamp, AudioUnitElement element,
                                   UInt32 frames) {
    if (!IsActive()) return kAudioUnitErr_NoConnection;
    AudioBufferList& list = PrepareBuffer(frames);
    const OSStatus result =
        mCallback.inputProc != nullptr
            ? mCallback.inputProc(mCallback.inputProcRefCon, &ioActionFlags, &timeStamp, element,
                                  frames, &list)
            : AudioUnitRender(mConnection.sourceAudioUnit, &ioActionFlags, &timeStamp,
                              mConnection.sourceOutputNumber, frames, &list);
    // Runs even after an error, so the list points at own memory whatever the result.
    GatherIntoOwnBuffer(frames);
    return result;
}

void AUScope::Initialize(AudioUnitScope scope, UInt32 elementCount) {
    mScope = scope;
    mElements.clear();
    for (UInt32 i = 0; i < elementCount; ++i) {
        switch (scope) {
            case kAudioUnitScope_Input:
                mElements.push_back(std::make_unique<AUInputElement>());
                break;
            case kAudioUnitScope_Output:
                mElements.push_back(std::make_unique<AUOutputElement>());
                break;
            default: mElements.push_back(std::make_unique<AUElement>()); break;
        }
    }
}

AUIOElement* AUScope::GetIOElement(AudioUnitElement element) const {
    if (mScope != kAudioUnitScope_Input && mScope != kAudioUnitScope_Output) return nullptr;
    // The cast holds because Initialize fills these two scopes with I/O elements only; an index
    // out of range stays null.
    return static_cast<AUIOElement*>(GetElement(element));
}
