/*
 * Answers a host's calls for an audio unit: it checks each request, does the common work and
 * leaves the rest to overridable methods. Property calls go through the Dispatch methods, where a
 * set first runs the info query to learn scope, size and writability. DoInitialize must succeed
 * before DoRender, which notifies, calls Render, settles the scheduled parameter events and copies
 * the output to the host. The event store is filled by ScheduleParameter, read in slices by
 * ProcessForScheduledParams and emptied by DoRender. Format, preset and other property changes are
 * told to listeners through PropertyChanged.
 */
#include "AUBase.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ScopedDenormalFlush.h"

namespace {

// NaN compares unequal to every number, itself included, so while this is stored no time stamp can
// match and DoRender has to render.
constexpr Float64 kNoLastRenderedSampleTime = std::numeric_limits<Float64>::quiet_NaN();

bool IsKnownScope(AudioUnitScope scope) {
    return scope == kAudioUnitScope_Global || scope == kAudioUnitScope_Input ||
           scope == kAudioUnitScope_Output;
}

// Copies the bytes rather than assigning through a cast pointer, so the host's memory needs no
// particular alignment. The size of T must agree with what DispatchGetPropertyInfo reports for the
// property, since exactly that many bytes are written.
template <typename T>
void Store(void* outData, const T& value) {
    std::memcpy(outData, &value, sizeof(T));
}

// The counterpart of Store. It reads sizeof(T) bytes without a length check, so callers rely on
// DispatchSetProperty having compared the data size first.
template <typename T>
T Load(const void* inData) {
    T value;
    std::memcpy(&value, inData, sizeof(T));
    return value;
}

// The first frame of this buffer at which an event acts. A ramp that began in an earlier buffer
// has a negative start and counts as begun at frame 0.
UInt32 EventStart(const AudioUnitParameterEvent& event) {
    if (event.eventType == kParameterEvent_Immediate)
        return event.eventValues.immediate.bufferOffset;
    return event.eventValues.ramp.startBufferOffset < 0
               ? 0u
               : static_cast<UInt32>(event.eventValues.ramp.startBufferOffset);
}

// The frame where a ramp reaches its end value (a ramp that began in an earlier buffer has a
// negative start); an immediate change ends where it starts.
UInt32 EventEnd(const AudioUnitParameterEvent& event) {
    if (event.eventType == kParameterEvent_Immediate) return EventStart(event);
    // Summed in 64 bits because the start is signed and the duration unsigned. A ramp with start
    // -100 and duration 300 ends at frame 200 of this buffer, and one that ended before the buffer
    // gives 0.
    const SInt64 end = SInt64{event.eventValues.ramp.startBufferOffset} +
                       SInt64{event.eventValues.ramp.durationInFrames};
    if (end <= 0) return 0;
    return end > SInt64{std::numeric_limits<UInt32>::max()} ? std::numeric_limits<UInt32>::max()
                                                            : static_cast<UInt32>(end);
}

// The value an event gives its parameter from `frame` on.
AudioUnitParameterValue EventValueAt(const AudioUnitParameterEvent& event, UInt32 frame) {
    if (event.eventType == kParameterEvent_Immediate) return event.eventValues.immediate.value;
    const auto& ramp = event.eventValues.ramp;
    // EventEnd never exceeds the largest UInt32, so passing that value as the frame gives the end
    // value of any ramp, which DoRender relies on. The zero test keeps the division below from
    // dividing by zero.
    if (frame >= EventEnd(event) || ramp.durationInFrames == 0) return ramp.endValue;
    // Measured from the signed start, not from EventStart, so a ramp carried over from an earlier
    // buffer goes on where it was. With start -100, duration 300 and values 0 to 9, frame 0 is 100
    // frames in and gives 3.
    const SInt64 into = SInt64{frame} - SInt64{ramp.startBufferOffset};
    const Float32 fraction =
        static_cast<Float32>(into) / static_cast<Float32>(ramp.durationInFrames);
    return ramp.startValue + (ramp.endValue - ramp.startValue) * fraction;
}

}  // namespace

AUBase::AUBase(AudioComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements)
    : ComponentBase(instance),
      mInputElementCount(numInputElements),
      mOutputElementCount(numOutputElements),
      mLastRenderedSampleTime(kNoLastRenderedSampleTime),
      mPresetName(CFSTR("Untitled")) {}

// Drops the one reference held on the current name. A constant string may be released like any
// other, so the initial name needs no special case.
AUBase::~AUBase() { CFRelease(mPresetName); }

// Builds the scopes from the element counts given to the constructor. Repeated calls do nothing,
// so existing elements keep their formats and parameters. It has to run before anything that looks
// up an element.
void AUBase::CreateElements() {
    if (mElementsCreated) return;
    mGlobalScope.Initialize(kAudioUnitScope_Global, 1);
    mGlobalElement = mGlobalScope.GetElement(0);
    mInputScope.Initialize(kAudioUnitScope_Input, mInputElementCount);
    mOutputScope.Initialize(kAudioUnitScope_Output, mOutputElementCount);
    mElementsCreated = true;
}

// Gives null for a scope other than the three kept here. GetElement and GetIOElement pass that
// null on, so their callers can treat a bad scope and a missing element alike.
AUScope* AUBase::GetScope(AudioUnitScope inScope) {
    switch (inScope) {
        case kAudioUnitScope_Global: return &mGlobalScope;
        case kAudioUnitScope_Input: return &mInputScope;
        case kAudioUnitScope_Output: return &mOutputScope;
        default: return nullptr;
    }
}

AUElement* AUBase::GetElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    AUScope* scope = GetScope(inScope);
    return scope == nullptr ? nullptr : scope->GetElement(inElement);
}

AUIOElement* AUBase::GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    AUScope* scope = GetScope(inScope);
    return scope == nullptr ? nullptr : scope->GetIOElement(inElement);
}

// The cast is unchecked and relies on the input scope holding input elements only. A null from the
// lookup stays null, and callers have to test for it unless the element number was already
// checked.
AUInputElement* AUBase::Input(AudioUnitElement inElement) const {
    return static_cast<AUInputElement*>(mInputScope.GetElement(inElement));
}

AUOutputElement* AUBase::Output(AudioUnitElement inElement) const {
    return static_cast<AUOutputElement*>(mOutputScope.GetElement(inElement));
}

// False both for an element that does not exist and for one that exists but is not active, so
// callers need no separate range check.
bool AUBase::HasInput(AudioUnitElement inElement) const {
    const AUInputElement* input = Input(inElement);
    return input != nullptr && input->IsActive();
}

// Nothing to clear at this level; DoReset has already forgotten the last rendered time when it
// calls this.
OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

// ---- lifecycle -------------------------------------------------------------------------------

OSStatus AUBase::DoInitialize() {
    // A second initialise without a cleanup between succeeds without allocating again or calling
    // Initialize twice.
    if (mInitialized) return noErr;
    // Every buffer the render will use exists before the unit can render.
    for (UInt32 i = 0; i < mInputScope.GetNumberOfElements(); ++i) {
        mInputScope.GetIOElement(i)->AllocateBuffer(mMaxFramesPerSlice);
    }
    for (UInt32 i = 0; i < mOutputScope.GetNumberOfElements(); ++i) {
        mOutputScope.GetIOElement(i)->AllocateBuffer(mMaxFramesPerSlice);
    }
    // Runs after the buffers are allocated, so an override can count on them. If it fails,
    // mInitialized stays false and DoRender keeps refusing, while a later DoInitialize starts
    // again from the allocation.
    const OSStatus result = Initialize();
    if (result != noErr) return result;
    // Starts without a remembered render and without events, so neither output nor parameter
    // changes from an earlier initialised period reach the first render.
    mLastRenderedSampleTime = kNoLastRenderedSampleTime;
    mScheduledEventCount = 0;
    mInitialized = true;
    return noErr;
}

// Calls Cleanup only after a successful DoInitialize, once for each. Clearing the flag makes
// DoRender refuse and lets the maximum frame count be changed again.
void AUBase::DoCleanup() {
    if (!mInitialized) return;
    Cleanup();
    mInitialized = false;
}

// Forgets the last rendered time first, so a host that resets and then asks for the same sample
// time gets a new render instead of the output from before the reset.
OSStatus AUBase::DoReset(AudioUnitScope inScope, AudioUnitElement inElement) {
    mLastRenderedSampleTime = kNoLastRenderedSampleTime;
    return Reset(inScope, inElement);
}

// ---- properties ------------------------------------------------------------------------------

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32& outDataSize,
                                         bool& outWritable) {
    // Scope is tested before the property, so an unknown scope gives a scope error even for an
    // unknown property. Writability starts as false and only the writable cases raise it;
    // DispatchSetProperty depends on both answers.
    if (!IsKnownScope(inScope)) return kAudioUnitErr_InvalidScope;
    const bool global = inScope == kAudioUnitScope_Global;
    const bool io = inScope == kAudioUnitScope_Input || inScope == kAudioUnitScope_Output;
    outWritable = false;
    switch (inID) {
        case kAudioUnitProperty_ClassInfo:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(CFPropertyListRef);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_MakeConnection:
        case kAudioUnitProperty_SetRenderCallback:
            if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
            if (GetIOElement(inScope, inElement) == nullptr) return kAudioUnitErr_InvalidElement;
            outDataSize = inID == kAudioUnitProperty_MakeConnection
                              ? sizeof(AudioUnitConnection)
                              : sizeof(AURenderCallbackStruct);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat:
            if (!io) return kAudioUnitErr_InvalidScope;
            if (GetIOElement(inScope, inElement) == nullptr) return kAudioUnitErr_InvalidElement;
            outDataSize = inID == kAudioUnitProperty_SampleRate
                              ? sizeof(Float64)
                              : sizeof(AudioStreamBasicDescription);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_ParameterList: {
            // The list is that of element 0 of the scope, whatever element was asked for.
            // DispatchGetProperty uses the same element and count, so the size told here fits what
            // it writes.
            const AUElement* element = GetElement(inScope, 0);
            outDataSize = static_cast<UInt32>(sizeof(AudioUnitParameterID)) *
                          (element == nullptr ? 0u : element->GetNumberOfParameters());
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo:
            outDataSize = sizeof(AudioUnitParameterInfo);
            return noErr;
        case kAudioUnitProperty_ParameterValueStrings: {
            // The null pointer asks only whether the parameter has value strings; no array is
            // wanted, so an implementation must accept null here.
            const OSStatus result = GetParameterValueStrings(inScope, inElement, nullptr);
            if (result != noErr) return result;
            outDataSize = sizeof(CFArrayRef);
            return noErr;
        }
        case kAudioUnitProperty_ElementCount: outDataSize = sizeof(UInt32); return noErr;
        case kAudioUnitProperty_Latency:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(Float64);
            return noErr;
        case kAudioUnitProperty_TailTime:
            if (!global) return kAudioUnitErr_InvalidScope;
            if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
            outDataSize = sizeof(Float64);
            return noErr;
        case kAudioUnitProperty_SupportedNumChannels: {
            if (!global) return kAudioUnitErr_InvalidScope;
            // The null table pointer asks for the count alone. Zero entries means the unit states
            // no channel limits here, and the property is then reported as unsupported.
            const UInt32 entries = SupportedNumChannels(nullptr);
            if (entries == 0) return kAudioUnitErr_InvalidProperty;
            outDataSize = static_cast<UInt32>(sizeof(AUChannelInfo)) * entries;
            return noErr;
        }
        case kAudioUnitProperty_MaximumFramesPerSlice:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(UInt32);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_LastRenderError:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(OSStatus);
            return noErr;
        case kAudioUnitProperty_PresentPreset:
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(AUPreset);
            outWritable = true;
            return noErr;
        case kAudioUnitProperty_HostCallbacks:
            // A unit that does not use host callbacks leaves the switch, so the request ends in
            // GetPropertyInfo like any property unknown here. The get path does the same.
            if (!UsesHostCallbacks()) break;
            if (!global) return kAudioUnitErr_InvalidScope;
            outDataSize = sizeof(HostCallbackInfo);
            outWritable = true;
            return noErr;
        default: break;
    }
    return GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData) {
    switch (inID) {
        case kAudioUnitProperty_ClassInfo: {
            CFPropertyListRef state = nullptr;
            // The host's pointer is written only when saving succeeded; on failure its memory is
            // left as it was.
            const OSStatus result = SaveState(&state);
            if (result == noErr) Store(outData, state);
            return result;
        }
        case kAudioUnitProperty_MakeConnection:
        case kAudioUnitProperty_SetRenderCallback:
            return kAudioUnitErr_InvalidProperty;  // write-only
        case kAudioUnitProperty_SampleRate:
        case kAudioUnitProperty_StreamFormat: {
            const AUIOElement* element = GetIOElement(inScope, inElement);
            if (element == nullptr) return kAudioUnitErr_InvalidElement;
            if (inID == kAudioUnitProperty_SampleRate) {
                Store(outData, element->GetStreamFormat().mSampleRate);
            } else {
                Store(outData, element->GetStreamFormat());
            }
            return noErr;
        }
        case kAudioUnitProperty_ParameterList: {
            const AUElement* element = GetElement(inScope, 0);
            const UInt32 count = element == nullptr ? 0u : element->GetNumberOfParameters();
            auto* ids = static_cast<unsigned char*>(outData);
            // Parameter IDs are the indices 0 to count - 1, so a scope with three parameters lists
            // 0, 1, 2. A unit whose IDs had gaps could not use this list.
            for (AudioUnitParameterID id = 0; id < count; ++id) {
                std::memcpy(ids + sizeof(id) * id, &id, sizeof(id));
            }
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo: {
            // The element of this property is the parameter ID. The host's record is written
            // only when the description succeeds.
            AudioUnitParameterInfo info{};
            const OSStatus result = GetParameterInfo(inScope, inElement, info);
            if (result == noErr) Store(outData, info);
            return result;
        }
        case kAudioUnitProperty_ParameterValueStrings: {
            CFArrayRef strings = nullptr;
            const OSStatus result = GetParameterValueStrings(inScope, inElement, &strings);
            if (result == noErr) Store(outData, strings);
            return result;
        }
        case kAudioUnitProperty_ElementCount: {
            const AUScope* scope = GetScope(inScope);
            Store(outData, scope == nullptr ? 0u : scope->GetNumberOfElements());
            return noErr;
        }
        case kAudioUnitProperty_Latency: Store(outData, GetLatency()); return noErr;
        case kAudioUnitProperty_TailTime: Store(outData, GetTailTime()); return noErr;
        case kAudioUnitProperty_SupportedNumChannels: {
            const AUChannelInfo* table = nullptr;
            const UInt32 entries = SupportedNumChannels(&table);
            if (table != nullptr) std::memcpy(outData, table, sizeof(AUChannelInfo) * entries);
            return noErr;
        }
        case kAudioUnitProperty_MaximumFramesPerSlice:
            Store(outData, mMaxFramesPerSlice);
            return noErr;
        case kAudioUnitProperty_LastRenderError:
            Store(outData, mLastRenderError);
            // Reading the error clears it, so a second read gives noErr unless another render has
            // failed in the meantime.
            mLastRenderError = noErr;
            return noErr;
        case kAudioUnitProperty_PresentPreset:
            // The host receives a reference of its own to the name and has to release it. Without
            // the retain, a later SetPresetName could free the string while the host still holds
            // it.
            Store(outData,
                  AUPreset{mPresetNumber, static_cast<CFStringRef>(CFRetain(mPresetName))});
            return noErr;
        case kAudioUnitProperty_HostCallbacks:
            if (!UsesHostCallbacks()) break;
            Store(outData, mHostCallbackInfo);
            return noErr;
        default: break;
    }
    return GetProperty(inID, inScope, inElement, outData);
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData,
                                     UInt32 inDataSize) {
    UInt32 size = 0;
    bool writable = false;
    // One query settles whether the property exists, fits the scope and element, may be written
    // and how large its data is. The cases below rely on this and do not repeat those checks, so a
    // new writable property must be described there as well.
    const OSStatus known = DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (known != noErr) return known;
    if (!writable) return kAudioUnitErr_PropertyNotWritable;
    // Hosts that know fewer of the host callbacks hand over a shorter record.
    const bool shorterAllowed = inID == kAudioUnitProperty_HostCallbacks;
    if (shorterAllowed ? inDataSize > size : inDataSize != size) {
        return kAudioUnitErr_InvalidPropertyValue;
    }

    switch (inID) {
        case kAudioUnitProperty_ClassInfo: {
            // When restoring fails no listener is called, so hosts do not re-read values on
            // account of a refused state.
            const OSStatus result = RestoreState(Load<CFPropertyListRef>(inData));
            if (result != noErr) return result;
            // Every value may be new: hosts re-read the state, the preset and the parameters.
            PropertyChanged(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0);
            PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
            PropertyChanged(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0);
            return noErr;
        }
        case kAudioUnitProperty_MakeConnection:
            // The element cannot be null here, because the info query above has already refused an
            // input element that does not exist.
            Input(inElement)->SetConnection(Load<AudioUnitConnection>(inData));
            PropertyChanged(inID, inScope, inElement);
            return noErr;
        case kAudioUnitProperty_SetRenderCallback: {
            const auto callback = Load<AURenderCallbackStruct>(inData);
            Input(inElement)->SetInputCallback(callback.inputProc, callback.inputProcRefCon);
            PropertyChanged(inID, inScope, inElement);
            return noErr;
        }
        case kAudioUnitProperty_SampleRate: {
            const AUIOElement* element = GetIOElement(inScope, inElement);
            if (element == nullptr) return kAudioUnitErr_InvalidElement;
            AudioStreamBasicDescription format = element->GetStreamFormat();
            // Only the rate is replaced; the rest of the current format is kept. The result goes
            // through the same validation as a full format, so a zero, negative or NaN rate is
            // refused there.
            format.mSampleRate = Load<Float64>(inData);
            return ChangeStreamFormat(inScope, inElement, format);
        }
        case kAudioUnitProperty_StreamFormat:
            return ChangeStreamFormat(inScope, inElement,
                                      Load<AudioStreamBasicDescription>(inData));
        case kAudioUnitProperty_MaximumFramesPerSlice: {
            const auto frames = Load<UInt32>(inData);
            if (frames == 0 || frames > kLargestMaxFramesPerSlice) {
                return kAudioUnitErr_InvalidPropertyValue;
            }
            // Asking for the present size succeeds even on an initialised unit, because nothing
            // has to change. This test must therefore stay ahead of the one for mInitialized.
            if (frames == mMaxFramesPerSlice) return noErr;
            // The render buffers are sized for it at initialisation.
            if (mInitialized) return kAudioUnitErr_Initialized;
            mMaxFramesPerSlice = frames;
            PropertyChanged(inID, kAudioUnitScope_Global, 0);
            return noErr;
        }
        case kAudioUnitProperty_PresentPreset: {
            const auto preset = Load<AUPreset>(inData);
            // There are no factory presets; a user preset only names the state.
            if (preset.presetNumber >= 0 || CFGetTypeID(preset.presetName) != CFStringGetTypeID()) {
                return kAudioUnitErr_InvalidPropertyValue;
            }
            mPresetNumber = preset.presetNumber;
            SetPresetName(preset.presetName);
            PropertyChanged(inID, kAudioUnitScope_Global, 0);
            return noErr;
        }
        case kAudioUnitProperty_HostCallbacks: {
            // What the host gave, the members it did not give null.
            HostCallbackInfo callbacks{};
            // The size check above allows at most sizeof(HostCallbackInfo), so the copy stays
            // inside the record. Members beyond a shorter record keep the null from the
            // initialiser, which readers can test before calling.
            std::memcpy(&callbacks, inData, inDataSize);
            mHostCallbackInfo = callbacks;
            PropertyChanged(inID, kAudioUnitScope_Global, 0);
            return noErr;
        }
        default: return SetProperty(inID, inScope, inElement, inData, inDataSize);
    }
}

// This and the two methods below are where a subclass adds its own properties. An ID handled by
// neither the dispatchers nor an override is reported as invalid.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&,
                                 bool&) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*,
                             UInt32) {
    return kAudioUnitErr_InvalidProperty;
}

// Accepts packed, non-interleaved, native 32-bit float only. Each buffer then holds one channel,
// so a frame is 4 bytes whether the format has one channel or two. Flags outside the required and
// forbidden ones are ignored.
bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement,
                         const AudioStreamBasicDescription& format) {
    constexpr AudioFormatFlags kRequired =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    return format.mFormatID == kAudioFormatLinearPCM &&
           (format.mFormatFlags & kRequired) == kRequired &&
           (format.mFormatFlags &
            (kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger)) == 0 &&
           format.mBitsPerChannel == 32 && format.mBytesPerFrame == 4 &&
           format.mBytesPerPacket == 4 && format.mFramesPerPacket == 1 &&
           format.mChannelsPerFrame >= 1 && format.mChannelsPerFrame <= kMaxChannelsPerElement &&
           std::isfinite(format.mSampleRate) && format.mSampleRate > 0.0;
}

OSStatus AUBase::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                    const AudioStreamBasicDescription& inNewFormat) {
    if (!ValidFormat(inScope, inElement, inNewFormat)) return kAudioUnitErr_FormatNotSupported;
    AUIOElement* element = GetIOElement(inScope, inElement);
    if (element == nullptr) return kAudioUnitErr_InvalidElement;
    // An identical format returns before the writability test, so a host may repeat the current
    // format even where changes are not allowed. No listener is called for it. The comparison is
    // by bytes, so any differing field counts as a change.
    if (std::memcmp(&element->GetStreamFormat(), &inNewFormat, sizeof inNewFormat) == 0) {
        return noErr;
    }
    if (!StreamFormatWritable(inScope, inElement)) return kAudioUnitErr_PropertyNotWritable;
    // Taken before SetStreamFormat, since afterwards the old rate is gone and the notifications
    // for sample rate, latency and tail could not be decided.
    const bool newRate = !(element->GetStreamFormat().mSampleRate == inNewFormat.mSampleRate);
    element->SetStreamFormat(inNewFormat);
    PropertyChanged(kAudioUnitProperty_StreamFormat, inScope, inElement);
    if (newRate) PropertyChanged(kAudioUnitProperty_SampleRate, inScope, inElement);
    // Latency and tail are told in seconds, which a unit works out at its output rate.
    if (newRate && inScope == kAudioUnitScope_Output && inElement == 0) {
        PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
        if (SupportsTail()) PropertyChanged(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0);
    }
    return noErr;
}

// Returning no entries makes DispatchGetPropertyInfo report the channel property as unsupported.
// An override must give the same count with a null table pointer as with a real one.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo**) { return 0; }

// The new name is retained before the old one is released. If both are the same string, the other
// order could free it before it is stored again.
void AUBase::SetPresetName(CFStringRef name) {
    CFRetain(name);
    CFRelease(mPresetName);
    mPresetName = name;
}

// ---- parameters ------------------------------------------------------------------------------

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

// Checks scope, element and parameter in that order, so the error names the first thing that is
// wrong. The output value is written only on success.
OSStatus AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, AudioUnitParameterValue& outValue) {
    if (!IsKnownScope(inScope)) return kAudioUnitErr_InvalidScope;
    const AUElement* element = GetElement(inScope, inElement);
    if (element == nullptr) return kAudioUnitErr_InvalidElement;
    if (!element->HasParameter(inID)) return kAudioUnitErr_InvalidParameter;
    outValue = element->GetParameter(inID);
    return noErr;
}

// The last argument, the frame offset, is ignored and the value applies at once; changes placed at
// a frame go through ScheduleParameter. The value is handed to the element as given, with no range
// check here.
OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, AudioUnitParameterValue inValue, UInt32) {
    if (!IsKnownScope(inScope)) return kAudioUnitErr_InvalidScope;
    AUElement* element = GetElement(inScope, inElement);
    if (element == nullptr) return kAudioUnitErr_InvalidElement;
    if (!element->HasParameter(inID)) return kAudioUnitErr_InvalidParameter;
    element->SetParameter(inID, inValue);
    return noErr;
}

OSStatus AUBase::ScheduleParameter(const AudioUnitParameterEvent* inEvents, UInt32 inNumEvents) {
    if (inNumEvents == 0) return noErr;
    if (inEvents == nullptr) return kAudio_ParamError;
    // All or nothing: a batch that does not fit the fixed event store is refused whole.
    if (inNumEvents > kMaxScheduledParameterEvents - mScheduledEventCount) return kAudio_ParamError;
    // All event types are checked before the first insertion, so an unknown type late in the batch
    // leaves the store untouched. The capacity subtraction above cannot wrap, because the count
    // never passes the maximum.
    for (UInt32 i = 0; i < inNumEvents; ++i) {
        const AUParameterEventType type = inEvents[i].eventType;
        if (type != kParameterEvent_Immediate && type != kParameterEvent_Ramped) {
            return kAudio_ParamError;
        }
    }
    for (UInt32 i = 0; i < inNumEvents; ++i) {
        // Kept in order of their start frame; equal starts keep the order they came in.
        UInt32 at = mScheduledEventCount;
        // Moves later events up one place until the new one fits. With stored starts 0, 64, 200, a
        // new event at 64 moves only the 200 and lands behind the existing 64; a strict comparison
        // is what keeps equal starts in arrival order.
        while (at > 0 && EventStart(mScheduledEvents[at - 1]) > EventStart(inEvents[i])) {
            mScheduledEvents[at] = mScheduledEvents[at - 1];
            --at;
        }
        mScheduledEvents[at] = inEvents[i];
        ++mScheduledEventCount;
    }
    return noErr;
}

void AUBase::ApplyParameterEvent(const AudioUnitParameterEvent& event, UInt32 frame) {
    // An event for a parameter that does not exist changes nothing.
    (void)SetParameter(event.parameter, event.scope, event.element, EventValueAt(event, frame), 0);
}

OSStatus AUBase::ProcessForScheduledParams(UInt32 inFramesToProcess, void* inUserData) {
    OSStatus result = noErr;
    UInt32 offset = 0;
    do {
        // Every event that has begun sets its value for this slice, in order of start, so the
        // latest change of a parameter wins. A slice ends where an event begins or a ramp ends.
        UInt32 next = inFramesToProcess;
        for (UInt32 i = 0; i < mScheduledEventCount; ++i) {
            const AudioUnitParameterEvent& event = mScheduledEvents[i];
            const UInt32 start = EventStart(event);
            const UInt32 end = EventEnd(event);
            if (start <= offset) ApplyParameterEvent(event, offset);
            // Only boundaries beyond offset count, so every slice of a non-empty buffer has at
            // least one frame and the loop ends. For 512 frames with a change at 128 and a ramp
            // from 200 to 300, the slices start at 0, 128, 200 and 300.
            if (start > offset && start < next) next = start;
            if (end > offset && end < next) next = end;
        }
        // The parameters hold the values for frame offset throughout this slice. With zero frames
        // the loop body still runs once, with an empty slice; an error stops the loop and is
        // returned.
        result = ProcessScheduledSlice(inUserData, offset, next - offset, inFramesToProcess);
        offset = next;
    } while (result == noErr && offset < inFramesToProcess);
    return result;
}

// The default does nothing and succeeds. A unit that splits its render through
// ProcessForScheduledParams overrides this to process the frames from the given offset.
OSStatus AUBase::ProcessScheduledSlice(void*, UInt32, UInt32, UInt32) { return noErr; }

// ---- render ----------------------------------------------------------------------------------

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags,
                          const AudioTimeStamp& inTimeStamp, UInt32 inBusNumber,
                          UInt32 inNumberFrames, AudioBufferList& ioData) {
    // Requests refused by these checks return before any notification, leave the stored render
    // error alone and keep the scheduled events for the next accepted render.
    AUOutputElement* output = Output(inBusNumber);
    if (output == nullptr) return kAudioUnitErr_InvalidElement;
    if (!mInitialized) return kAudioUnitErr_Uninitialized;
    if (inNumberFrames > mMaxFramesPerSlice) return kAudioUnitErr_TooManyFramesToProcess;
    const UInt32 bytes = inNumberFrames * static_cast<UInt32>(sizeof(Float32));
    if (ioData.mNumberBuffers != output->NumberChannels()) return kAudio_ParamError;
    for (UInt32 c = 0; c < ioData.mNumberBuffers; ++c) {
        // A null data pointer is allowed and is filled in after the render. Memory supplied by the
        // host must hold all requested frames: 512 frames need 2048 bytes in each buffer.
        const AudioBuffer& buffer = AudioBufferAt(ioData, c);
        if (buffer.mData != nullptr && buffer.mDataByteSize < bytes) return kAudio_ParamError;
    }

    const ScopedDenormalFlush flush;
    constexpr AudioUnitRenderActionFlags kMoments = kAudioUnitRenderAction_PreRender |
                                                    kAudioUnitRenderAction_PostRender |
                                                    kAudioUnitRenderAction_PostRenderError;
    NotifyRender((ioActionFlags & ~kMoments) | kAudioUnitRenderAction_PreRender, inTimeStamp,
                 inBusNumber, inNumberFrames, ioData);
    OSStatus result = noErr;
    // A second request for the same time gets the output already made for it, as far as it was
    // made: a request for more frames than that is rendered afresh, since the frames past the
    // made ones hold nothing of this time. Only a render that succeeded counts as made, so a host
    // may retry a failed one.
    const bool made =
        inTimeStamp.mSampleTime == mLastRenderedSampleTime && inNumberFrames <= mLastRenderedFrames;
    // After 512 frames at time 1000, a request for 256 at time 1000 only copies, while one for
    // 1024 renders again. After a reset the stored time is NaN, so this branch is taken whatever
    // the time stamp.
    if (!made) {
        result = Render(ioActionFlags, inTimeStamp, inNumberFrames);
        if (result == noErr) {
            // Time and frame count are stored together, since the reuse test needs both to know
            // how much of the buffers belongs to that time.
            mLastRenderedSampleTime = inTimeStamp.mSampleTime;
            mLastRenderedFrames = inNumberFrames;
        }
    }
    // Changes whose frame lies past this buffer (or that a bypassed render did not reach) take
    // their final value now; the store is empty for the next render.
    for (UInt32 i = 0; i < mScheduledEventCount; ++i) {
        // The largest frame number lies at or past every event's end, so ramps give their end
        // value. Events are applied in order of start, so for one parameter the last one to start
        // decides. This happens after a failed render too, so no change is lost.
        ApplyParameterEvent(mScheduledEvents[i], std::numeric_limits<UInt32>::max());
    }
    mScheduledEventCount = 0;

    if (result != noErr) {
        // Kept until the host reads the last render error. The failure path returns without
        // copying output, and its notification carries both the after and the error bit.
        mLastRenderError = result;
        ioActionFlags |= kAudioUnitRenderAction_PostRenderError;
        NotifyRender((ioActionFlags & ~kMoments) | kAudioUnitRenderAction_PostRender |
                         kAudioUnitRenderAction_PostRenderError,
                     inTimeStamp, inBusNumber, inNumberFrames, ioData);
        return result;
    }
    AudioBufferList& rendered = output->GetBufferList();
    for (UInt32 c = 0; c < ioData.mNumberBuffers; ++c) {
        AudioBuffer& buffer = AudioBufferAt(ioData, c);
        // A host that passed null gets a pointer into the unit's own output buffer. That memory
        // remains the unit's, and a later render may overwrite it.
        if (buffer.mData == nullptr) buffer.mData = AudioBufferAt(rendered, c).mData;
    }
    // The copy precedes the notification, so a callback that runs after the render finds the
    // finished output in the host's buffers.
    output->CopyBufferContentsTo(ioData, inNumberFrames);
    NotifyRender((ioActionFlags & ~kMoments) | kAudioUnitRenderAction_PostRender, inTimeStamp,
                 inBusNumber, inNumberFrames, ioData);
    return noErr;
}

// Each notification gets its own copy of the flags, so none sees what another wrote. Which
// moment it is (before, after, after a failure) is the unit's to say: those bits of the host's
// flags are replaced, so that a notification can always tell the two calls apart.
void AUBase::NotifyRender(AudioUnitRenderActionFlags flags, const AudioTimeStamp& inTimeStamp,
                          UInt32 inBusNumber, UInt32 inNumberFrames,
                          AudioBufferList& ioData) const {
    // The callbacks' results are dropped, so a notification cannot make a render fail. The buffer
    // list is shared, unlike the flags, so what one callback writes to it is seen by the next and
    // by the host.
    mRenderNotifications.ForEach([&](const RenderNotification& n) {
        AudioUnitRenderActionFlags own = flags;
        (void)n.mRenderNotify(n.mRenderNotifyRefCon, &own, &inTimeStamp, inBusNumber,
                              inNumberFrames, &ioData);
    });
}

// ---- listeners and notifications -------------------------------------------------------------

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                     void* inProcRefCon) {
    if (inProc == nullptr) return kAudio_ParamError;
    // Serialises changes to the lists between threads. PropertyChanged and NotifyRender do not
    // take this mutex, so rendering does not wait here for a registration in progress.
    const std::lock_guard<std::mutex> lock(mRegistrationMutex);
    if (!mPropertyListeners.Add({inID, inProc, inProcRefCon})) return kAudio_MemFullError;
    return noErr;
}

// Without a given context, every registration of this procedure for this property is removed,
// whatever its context; with one, only those that match it. Removing something that was never
// registered also succeeds.
OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID inID,
                                        AudioUnitPropertyListenerProc inProc, void* inProcRefCon,
                                        bool inRefConSpecified) {
    const std::lock_guard<std::mutex> lock(mRegistrationMutex);
    mPropertyListeners.RemoveIf([&](const PropertyListener& l) {
        return l.mPropertyID == inID && l.mListenerProc == inProc &&
               (!inRefConSpecified || l.mListenerRefCon == inProcRefCon);
    });
    return noErr;
}

OSStatus AUBase::SetRenderNotification(AURenderCallback inProc, void* inRefCon) {
    if (inProc == nullptr) return kAudio_ParamError;
    const std::lock_guard<std::mutex> lock(mRegistrationMutex);
    if (!mRenderNotifications.Add({inProc, inRefCon})) return kAudio_MemFullError;
    return noErr;
}

// Procedure and context must both match, so the same procedure registered for two clients can be
// removed for one and stay for the other.
OSStatus AUBase::RemoveRenderNotification(AURenderCallback inProc, void* inRefCon) {
    const std::lock_guard<std::mutex> lock(mRegistrationMutex);
    mRenderNotifications.RemoveIf([&](const RenderNotification& n) {
        return n.mRenderNotify == inProc && n.mRenderNotifyRefCon == inRefCon;
    });
    return noErr;
}

// Calls the listeners directly on the calling thread, before it returns. The new value must
// therefore be stored first, because a listener may read the property back at once.
void AUBase::PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement) {
    mPropertyListeners.ForEach([&](const PropertyListener& l) {
        if (l.mPropertyID == inID) {
            l.mListenerProc(l.mListenerRefCon, GetComponentInstance(), inID, inScope, inElement);
        }
    });
}
