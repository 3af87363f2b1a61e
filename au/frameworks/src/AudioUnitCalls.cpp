// The Audio Unit requests as the framework sends them: to the method the instance's factory
// looks up, or as a Component Manager request block to the instance's entry.
#include <AudioToolbox/AudioUnit.h>
#include <SubstituteHost/ComponentRecords.h>

#include <cstddef>
#include <cstring>

namespace {

// Carries one request to the unit by whichever route the instance was opened with. Method must be
// the function type that belongs to the selector, because the compiler can't check that pairing.
// Args are deduced from the wrapper's parameters, so their types and order set both the direct
// call and the slots of the request block.
template <typename Method, typename... Args>
OSStatus Send(AudioUnit unit, SInt16 selector, Args... args) {
    if (unit == nullptr) return kAudio_ParamError;
    if (AudioComponentPlugInInterface* plugIn = unit->plugIn) {
        // Lookup yields an untyped function pointer, and null means the unit does not implement
        // the selector. The method takes the plug-in interface as its first argument, ahead of the
        // request's own.
        const auto method = reinterpret_cast<Method>(plugIn->Lookup(selector));
        if (method == nullptr) return badComponentSelector;
        return method(plugIn, args...);
    }
    if (unit->component == nullptr || unit->component->entry == nullptr) {
        return badComponentInstance;
    }
    // Counts the arguments without the instance, which has a slot of its own on LP64.
    constexpr std::size_t kCount = sizeof...(Args);
    struct {
        ComponentParameters head;
        // The extra element keeps the array from having zero length for requests without
        // arguments. With params[0] there is room for kCount + 2 slots, so the instance and the
        // arguments fit.
        long more[kCount + 1];
    } request{};
    request.head.what = selector;
    // The instance slot is left out of the size: a render request has five arguments, which gives
    // 40 on LP64.
    request.head.paramSize = static_cast<UInt8>(kCount * sizeof(long));
    // params is declared with one element, so the slots are addressed from the start of the block
    // and run on into more.
    long* slots = reinterpret_cast<long*>(reinterpret_cast<char*>(&request.head) +
                                          offsetof(ComponentParameters, params));
    // Widens each argument to a full slot by copying its bytes. The spare last element stays zero
    // and is not sent.
    const long values[kCount + 1] = {ComponentRequestSlot(args)...};
#if defined(__LP64__) || defined(_LP64)
    // The instance comes first and the arguments follow, so a render request fills slots 0 to 5.
    slots[0] = ComponentRequestSlot(unit);
    for (std::size_t i = 0; i < kCount; ++i) slots[i + 1] = values[i];
#else
    // Reversed order without an instance slot: of three arguments, the first lands in slot 2 and
    // the last in slot 0.
    for (std::size_t i = 0; i < kCount; ++i) slots[kCount - 1 - i] = values[i];
#endif
    // The block lives on this stack frame, so the entry must not keep a pointer to it after
    // returning.
    return unit->component->entry(&request.head, unit->storage);
}

}  // namespace

// Opens an instance through the factory when the component has one, otherwise through its
// Component Manager entry; with neither, the result stays badComponentInstance. On success the
// caller owns the instance and ends it with AudioComponentInstanceDispose. On a failed open
// outInstance is set to null, but a null argument returns before it is touched.
OSStatus AudioComponentInstanceNew(AudioComponent inComponent,
                                   AudioComponentInstance* outInstance) {
    if (inComponent == nullptr || outInstance == nullptr) return kAudio_ParamError;
    // The record has to exist before the unit is opened, since both routes pass its address to the
    // unit.
    auto* instance = new ComponentInstanceRecord{inComponent, nullptr, nullptr};
    OSStatus result = badComponentInstance;
    if (inComponent->factory != nullptr) {
        instance->plugIn = inComponent->factory(&inComponent->description);
        result = instance->plugIn == nullptr ? badComponentInstance
                                             : instance->plugIn->Open(instance->plugIn, instance);
        // A plug-in that was made but failed to open is still closed, because the caller gets no
        // instance to dispose of.
        if (result != noErr && instance->plugIn != nullptr)
            instance->plugIn->Close(instance->plugIn);
    } else if (inComponent->entry != nullptr) {
        struct {
            ComponentParameters head;
            long more[1];
        } request{};
        request.head.what = kComponentOpenSelect;
        request.head.paramSize = sizeof(long);
        // The instance is stored twice to suit both slot layouts. On LP64 this slot names the
        // instance and the next one is the open request's argument; on 32-bit this slot is itself
        // the argument.
        request.head.params[0] = ComponentRequestSlot(instance);
        request.more[0] = ComponentRequestSlot(instance);
        // There is no storage yet, so null is passed. The entry is expected to attach its own with
        // SetComponentInstanceStorage during this call.
        result = inComponent->entry(&request.head, nullptr);
        // Later requests and the close depend on the storage, so an open that reports success
        // without setting it counts as a failure.
        if (result == noErr && instance->storage == nullptr) result = badComponentInstance;
    }
    if (result != noErr) {
        delete instance;
        *outInstance = nullptr;
        return result;
    }
    *outInstance = instance;
    return noErr;
}

// Closes the unit by the route it was opened with, then frees the record. The handle is invalid
// afterwards whatever the result, so a caller must not retry on an error.
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
    if (inInstance == nullptr) return kAudio_ParamError;
    OSStatus result = noErr;
    if (inInstance->plugIn != nullptr) {
        result = inInstance->plugIn->Close(inInstance->plugIn);
    } else if (inInstance->storage != nullptr) {
        struct {
            ComponentParameters head;
            long more[1];
        } request{};
        request.head.what = kComponentCloseSelect;
        request.head.params[0] = ComponentRequestSlot(inInstance);
        result = inInstance->component->entry(&request.head, inInstance->storage);
    }
    // Comes last because the close request still reads the record and may use the instance handle.
    delete inInstance;
    return result;
}

OSStatus AudioUnitInitialize(AudioUnit inUnit) {
    return Send<AudioUnitInitializeProc>(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
    return Send<AudioUnitUninitializeProc>(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable) {
    return Send<AudioUnitGetPropertyInfoProc>(inUnit, kAudioUnitGetPropertyInfoSelect, inID,
                                              inScope, inElement, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    return Send<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect, inID, inScope,
                                          inElement, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    return Send<AudioUnitSetPropertyProc>(inUnit, kAudioUnitSetPropertySelect, inID, inScope,
                                          inElement, inData, inDataSize);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
    return Send<AudioUnitAddPropertyListenerProc>(inUnit, kAudioUnitAddPropertyListenerSelect, inID,
                                                  inProc, inProcUserData);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData) {
    return Send<AudioUnitRemovePropertyListenerWithUserDataProc>(
        inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData) {
    return Send<AudioUnitAddRenderNotifyProc>(inUnit, kAudioUnitAddRenderNotifySelect, inProc,
                                              inProcUserData);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData) {
    return Send<AudioUnitRemoveRenderNotifyProc>(inUnit, kAudioUnitRemoveRenderNotifySelect, inProc,
                                                 inProcUserData);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    return Send<AudioUnitGetParameterProc>(inUnit, kAudioUnitGetParameterSelect, inID, inScope,
                                           inElement, outValue);
}

// The value's type is kept all the way: on the block route 0.5 travels as its float bytes
// 0x3F000000, not as a number converted to long.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
    return Send<AudioUnitSetParameterProc>(inUnit, kAudioUnitSetParameterSelect, inID, inScope,
                                           inElement, inValue, inBufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents) {
    return Send<AudioUnitScheduleParametersProc>(inUnit, kAudioUnitScheduleParametersSelect,
                                                 inParameterEvent, inNumParamEvents);
}

// Returns the unit's own status unchanged, as the other requests do, so kAudio_ParamError can come
// from a null unit here or from the unit itself.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData) {
    return Send<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp,
                                     inOutputBusNumber, inNumberFrames, ioData);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
    return Send<AudioUnitResetProc>(inUnit, kAudioUnitResetSelect, inScope, inElement);
}
