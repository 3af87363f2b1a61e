#include "AUEffectBase.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Whether a bus pair of `in` and `out` channels fits one entry of a channel table: -1 on both
// sides asks for equal counts, -1 against -2 (or -2 on a side) accepts any count there, and a
// value below -2 caps the count at its magnitude.
bool ChannelsFit(const AUChannelInfo& entry, UInt32 in, UInt32 out) {
    const SInt32 wantIn = entry.inChannels;
    const SInt32 wantOut = entry.outChannels;
    // Has to come before the per-side test, where a lone -1 accepts any count. With -1 on both
    // sides, 2 in and 2 out fit, but 1 in and 2 out do not.
    if (wantIn == -1 && wantOut == -1) return in == out;
    auto sideFits = [](SInt32 want, UInt32 have) {
        if (want == -1 || want == -2) return true;
        // An entry of -8 in and 2 out takes 6 inputs with 2 outputs, and refuses 9 inputs.
        if (want < -2) return have <= static_cast<UInt32>(-want);
        return have == static_cast<UInt32>(want);
    };
    return sideFits(wantIn, in) && sideFits(wantOut, out);
}

// A view of `frames` frames of a list starting at `start`, built in caller-provided storage.
AudioBufferList& SliceOf(const AudioBufferList& list, UInt32 start, UInt32 frames,
                         std::byte* storage) {
    // The storage must be aligned for AudioBufferList and have room for all of the list's buffers,
    // since those after the first are written beyond the struct itself. The returned reference is
    // valid as long as that storage.
    auto* slice = new (storage) AudioBufferList{};
    slice->mNumberBuffers = list.mNumberBuffers;
    for (UInt32 c = 0; c < list.mNumberBuffers; ++c) {
        const AudioBuffer& from = AudioBufferAt(list, c);
        AudioBuffer& to = AudioBufferAt(*slice, c);
        to.mNumberChannels = from.mNumberChannels;
        // Counts one Float32 per frame, so each buffer must hold a single channel. 64 frames give
        // 256 bytes.
        to.mDataByteSize = frames * static_cast<UInt32>(sizeof(Float32));
        // No samples are copied: the slice points into the original buffers, so writing through it
        // changes them. A start of 128 moves the pointer on by 512 bytes.
        to.mData = static_cast<Float32*>(from.mData) + start;
    }
    return *slice;
}

}  // namespace

AUEffectBase::AUEffectBase(AudioComponentInstance audioUnit, bool inProcessesInPlace)
    : AUBase(audioUnit, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

OSStatus AUEffectBase::Initialize() {
    const UInt32 in = Input(0)->NumberChannels();
    const UInt32 out = Output(0)->NumberChannels();
    const AUChannelInfo* table = nullptr;
    const UInt32 entries = SupportedNumChannels(&table);
    if (entries == 0 || table == nullptr) {
        if (in != out) return kAudioUnitErr_FormatNotSupported;
        return noErr;
    }
    for (UInt32 i = 0; i < entries; ++i) {
        if (ChannelsFit(table[i], in, out)) return noErr;
    }
    return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                       AudioUnitElement inElement, UInt32& outDataSize,
                                       bool& outWritable) {
    if (inScope == kAudioUnitScope_Global &&
        (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing)) {
        // GetProperty in AUDispatch.cpp checks the host's buffer against this size, so it must
        // match what GetProperty below copies.
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, void* outData) {
    if (inScope == kAudioUnitScope_Global) {
        if (inID == kAudioUnitProperty_BypassEffect) {
            const UInt32 value = IsBypassEffect() ? 1 : 0;
            // Copied bytewise because the host's buffer need not be aligned for a UInt32.
            std::memcpy(outData, &value, sizeof value);
            return noErr;
        }
        if (inID == kAudioUnitProperty_InPlaceProcessing) {
            const UInt32 value = ProcessesInPlace() ? 1 : 0;
            std::memcpy(outData, &value, sizeof value);
            return noErr;
        }
    }
    return AUBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, const void* inData,
                                   UInt32 inDataSize) {
    // The size test guards the 4-byte copy that follows. A request with another size or scope goes
    // on to AUBase.
    if (inScope == kAudioUnitScope_Global && inDataSize == sizeof(UInt32)) {
        UInt32 value = 0;
        std::memcpy(&value, inData, sizeof value);
        if (inID == kAudioUnitProperty_BypassEffect) {
            const bool bypass = value != 0;
            // Setting the value already in force does nothing: no reset and no notice to
            // listeners. Any nonzero value counts as on, so 2 reads back as 1.
            if (bypass != IsBypassEffect()) {
                // Coming back from bypass starts the effect afresh.
                if (!bypass && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
                // Stored after the Reset; the other way round, the audio thread could start the
                // effect while its state is still being cleared. It also precedes PropertyChanged,
                // so a listener that reads the property back finds the new value.
                SetBypassEffect(bypass);
                PropertyChanged(inID, inScope, 0);
            }
            return noErr;
        }
        if (inID == kAudioUnitProperty_InPlaceProcessing) {
            if ((value != 0) != ProcessesInPlace()) {
                SetProcessesInPlace(value != 0);
                PropertyChanged(inID, inScope, 0);
            }
            return noErr;
        }
    }
    return AUBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags,
                              const AudioTimeStamp& inTimeStamp, UInt32 inNumberFrames) {
    if (!HasInput(0)) return kAudioUnitErr_NoConnection;
    AUInputElement* input = Input(0);
    AUOutputElement* output = Output(0);
    // Must come before any use of the input's buffer list, which this call fills. If it fails, the
    // output has not been touched.
    const OSStatus pulled = input->PullInput(ioActionFlags, inTimeStamp, 0, inNumberFrames);
    if (pulled != noErr) return pulled;

    // Read once and kept, because the main thread may switch it during this call. A second read
    // could disagree with the first, and bypass would then skip the copy although the output has
    // its own buffers.
    const bool inPlace = ProcessesInPlace();
    if (inPlace) {
        // Input and output now share memory, so ProcessBufferLists must cope with reading and
        // writing the same samples.
        output->SetBufferList(input->GetBufferList());
    } else {
        output->PrepareBuffer(inNumberFrames);
    }
    if (IsBypassEffect()) {
        // In place the output already holds the input, so there is nothing to copy.
        if (!inPlace) input->CopyBufferContentsTo(output->GetBufferList(), inNumberFrames);
        return noErr;
    }
    // The address of the flags travels as user data and comes back as inUserData in
    // ProcessScheduledSlice, which casts it to the same type.
    if (HasScheduledParameters()) return ProcessForScheduledParams(inNumberFrames, &ioActionFlags);
    return ProcessBufferLists(ioActionFlags, input->GetBufferList(), output->GetBufferList(),
                              inNumberFrames);
}

OSStatus AUEffectBase::ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                             UInt32 inSliceFramesToProcess, UInt32) {
    auto& flags = *static_cast<AudioUnitRenderActionFlags*>(inUserData);
    // Both lists live on the stack, so slicing allocates nothing on the audio thread. Neither bus
    // may have more than kMaxChannelsPerElement buffers.
    alignas(AudioBufferList) std::byte inStorage[AudioBufferListSize(kMaxChannelsPerElement)];
    alignas(AudioBufferList) std::byte outStorage[AudioBufferListSize(kMaxChannelsPerElement)];
    const AudioBufferList& in =
        SliceOf(Input(0)->GetBufferList(), inStartFrameInBuffer, inSliceFramesToProcess, inStorage);
    AudioBufferList& out = SliceOf(Output(0)->GetBufferList(), inStartFrameInBuffer,
                                   inSliceFramesToProcess, outStorage);
    // The effect sees each slice as a buffer of its own: one that starts at frame 128 with 384
    // frames arrives as frames 0 to 383.
    return ProcessBufferLists(flags, in, out, inSliceFramesToProcess);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags&,
                                          const AudioBufferList& inBuffer,
                                          AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
    // Without an effect of its own the audio passes through.
    const UInt32 channels = std::min(inBuffer.mNumberBuffers, outBuffer.mNumberBuffers);
    // Stops at the smaller buffer count, so neither list is indexed past its end.
    for (UInt32 c = 0; c < channels; ++c) {
        const AudioBuffer& from = AudioBufferAt(inBuffer, c);
        AudioBuffer& to = AudioBufferAt(outBuffer, c);
        // Equal pointers mean in-place processing, where the samples are already in position.
        // Otherwise memmove is used, which stays correct if the two ranges overlap.
        if (to.mData != from.mData) {
            std::memmove(to.mData, from.mData, inFramesToProcess * sizeof(Float32));
        }
    }
    return noErr;
}
