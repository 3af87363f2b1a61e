// The Audio Unit requests, written once and reached two ways: through a Component Manager
// request block (each argument read from its slot) and through the method a factory's Lookup
// hands out (Apple's prototype, the interface pointer first). One table lists the selectors the
// unit answers; CanDo, Lookup and the request-block dispatch all read it.
#include <cstddef>
#include <utility>

#include "AUBase.h"

namespace {

// ---- each request, as the unit serves it ----------------------------------------------------

OSStatus Initialize(AUBase& unit) { return unit.DoInitialize(); }

// No status is taken from DoCleanup, so once it returns the host gets noErr.
OSStatus Uninitialize(AUBase& unit) {
    unit.DoCleanup();
    return noErr;
}

// Either output may be null when the host wants just the other. The unit fills local variables, so
// it has something to write to in both cases, and a failed request leaves the host's variables
// untouched.
OSStatus GetPropertyInfo(AUBase& unit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable) {
    UInt32 size = 0;
    bool writable = false;
    const OSStatus result = unit.DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (result != noErr) return result;
    if (outDataSize != nullptr) *outDataSize = size;
    if (outWritable != nullptr) *outWritable = writable;
    return noErr;
}

// ioDataSize carries the buffer's capacity in and the property's size out. For a 4-byte property,
// a capacity of 8 succeeds and comes back as 4, while a capacity of 2 is refused before anything
// is written.
OSStatus GetProperty(AUBase& unit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                     AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    if (ioDataSize == nullptr) return kAudio_ParamError;
    UInt32 size = 0;
    bool writable = false;
    // Asked first because DispatchGetProperty is given no capacity: this call supplies the size to
    // check against, and turns away properties the unit does not know.
    const OSStatus known = unit.DispatchGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (known != noErr) return known;
    if (outData == nullptr) {  // a null buffer asks for the size
        *ioDataSize = size;
        return noErr;
    }
    if (*ioDataSize < size) return kAudio_ParamError;
    const OSStatus result = unit.DispatchGetProperty(inID, inScope, inElement, outData);
    if (result == noErr) *ioDataSize = size;
    return result;
}

OSStatus SetProperty(AUBase& unit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    // Handlers copy straight from inData, as AUEffectBase::SetProperty does, so null has to stop
    // here. The size is passed on unchecked; each handler compares it with what its property
    // needs.
    if (inData == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    return unit.DispatchSetProperty(inID, inScope, inElement, inData, inDataSize);
}

OSStatus AddPropertyListener(AUBase& unit, AudioUnitPropertyID inID,
                             AudioUnitPropertyListenerProc inProc, void* inUserData) {
    return unit.AddPropertyListener(inID, inProc, inUserData);
}

OSStatus RemovePropertyListener(AUBase& unit, AudioUnitPropertyID inID,
                                AudioUnitPropertyListenerProc inProc) {
    // This request carries no user data, so it passes null with false, where the variant below
    // passes its pointer with true.
    return unit.RemovePropertyListener(inID, inProc, nullptr, false);
}

OSStatus RemovePropertyListenerWithUserData(AUBase& unit, AudioUnitPropertyID inID,
                                            AudioUnitPropertyListenerProc inProc,
                                            void* inUserData) {
    return unit.RemovePropertyListener(inID, inProc, inUserData, true);
}

OSStatus AddRenderNotify(AUBase& unit, AURenderCallback inProc, void* inUserData) {
    return unit.SetRenderNotification(inProc, inUserData);
}

OSStatus RemoveRenderNotify(AUBase& unit, AURenderCallback inProc, void* inUserData) {
    return unit.RemoveRenderNotification(inProc, inUserData);
}

OSStatus GetParameter(AUBase& unit, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    // The unit takes the result by reference, and a null pointer must not be dereferenced to make
    // one.
    if (outValue == nullptr) return kAudio_ParamError;
    return unit.GetParameter(inID, inScope, inElement, *outValue);
}

OSStatus SetParameter(AUBase& unit, AudioUnitParameterID inID, AudioUnitScope inScope,
                      AudioUnitElement inElement, AudioUnitParameterValue inValue,
                      UInt32 inBufferOffsetInFrames) {
    return unit.SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames);
}

OSStatus ScheduleParameters(AUBase& unit, const AudioUnitParameterEvent* inEvents,
                            UInt32 inNumEvents) {
    return unit.ScheduleParameter(inEvents, inNumEvents);
}

OSStatus Reset(AUBase& unit, AudioUnitScope inScope, AudioUnitElement inElement) {
    return unit.DoReset(inScope, inElement);
}

OSStatus Render(AUBase& unit, AudioUnitRenderActionFlags* ioActionFlags,
                const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                AudioBufferList* ioData) {
    // DoRender takes these three as references, so they are checked before they are dereferenced.
    // The bus number and frame count go through as they came.
    if (ioActionFlags == nullptr || inTimeStamp == nullptr || ioData == nullptr) {
        return kAudio_ParamError;
    }
    return unit.DoRender(*ioActionFlags, *inTimeStamp, inOutputBusNumber, inNumberFrames, *ioData);
}

// ---- the two routes to a request ------------------------------------------------------------

AUBase& UnitOf(void* self) {
    // The cast is unchecked: self must be an instance whose mObject is set and is an AUBase.
    // Route::Method tests for null before it calls this.
    return *static_cast<AUBase*>(ComponentPlugInInstance::Of(self).mObject);
}

// Declared without a body, so a function that does not take AUBase& first and return OSStatus
// fails to compile when it is put in the table.
template <auto Request>
struct Route;

// Args is deduced from the request function's own signature, which keeps both routes in step with
// it. For GetParameter it is three UInt32 values and a Float32 pointer, so Method takes self
// followed by those four.
template <typename... Args, OSStatus (*Request)(AUBase&, Args...)>
struct Route<Request> {
    // The looked-up method. [the thread the request belongs to]
    static OSStatus Method(void* self, Args... args) noexcept {
        if (self == nullptr || ComponentPlugInInstance::Of(self).mObject == nullptr) {
            return kAudio_ParamError;
        }
        // Method is noexcept, so an exception leaving it would end the process; the request
        // therefore runs inside ComponentResultOf.
        return ComponentResultOf([&] { return Request(UnitOf(self), args...); });
    }

    // The same request from a Component Manager block: the arguments read from their slots.
    static ComponentResult FromBlock(AUBase& unit, const ComponentParameters* params) {
        // Each argument takes one slot the size of a long, whatever its own type. Where long is 8
        // bytes, the four arguments of GetParameter need 32; a shorter block is refused before any
        // slot is read. Initialize has no arguments and needs 0.
        if (params->paramSize < sizeof...(Args) * sizeof(long)) return paramErr;
        return Call(unit, params, std::index_sequence_for<Args...>{});
    }

private:
    // Args and Index expand together, so argument 0 is read from slot 0 with its own type,
    // argument 1 from slot 1, and so on. For a request without arguments the expansion is empty
    // and params goes unused, hence the attribute.
    template <std::size_t... Index>
    static ComponentResult Call(AUBase& unit, [[maybe_unused]] const ComponentParameters* params,
                                std::index_sequence<Index...>) {
        return Request(unit, ComponentParameterAt<Args>(params, Index, sizeof...(Args))...);
    }
};

// One table row: the number to match, and the same request in its two callable forms.
struct Selector {
    SInt16 selector;
    AudioComponentMethod method;
    ComponentResult (*fromBlock)(AUBase&, const ComponentParameters*);
};

template <auto Request>
Selector Served(SInt16 selector) {
    // The cast erases the prototype so that all rows share one type. A caller must cast the
    // pointer back to the request's real prototype before calling it; calling through any other
    // type is undefined.
    return {selector, reinterpret_cast<AudioComponentMethod>(&Route<Request>::Method),
            &Route<Request>::FromBlock};
}

// Every selector the unit answers beyond open, close, CanDo and version.
const Selector kSelectors[] = {
    Served<&Initialize>(kAudioUnitInitializeSelect),
    Served<&Uninitialize>(kAudioUnitUninitializeSelect),
    Served<&GetPropertyInfo>(kAudioUnitGetPropertyInfoSelect),
    Served<&GetProperty>(kAudioUnitGetPropertySelect),
    Served<&SetProperty>(kAudioUnitSetPropertySelect),
    Served<&AddPropertyListener>(kAudioUnitAddPropertyListenerSelect),
    Served<&RemovePropertyListener>(kAudioUnitRemovePropertyListenerSelect),
    Served<&RemovePropertyListenerWithUserData>(kAudioUnitRemovePropertyListenerWithUserDataSelect),
    Served<&AddRenderNotify>(kAudioUnitAddRenderNotifySelect),
    Served<&RemoveRenderNotify>(kAudioUnitRemoveRenderNotifySelect),
    Served<&GetParameter>(kAudioUnitGetParameterSelect),
    Served<&SetParameter>(kAudioUnitSetParameterSelect),
    Served<&ScheduleParameters>(kAudioUnitScheduleParametersSelect),
    Served<&Reset>(kAudioUnitResetSelect),
    Served<&Render>(kAudioUnitRenderSelect),
};

// A linear search that returns the first match, or null for an unknown selector. It only reads a
// constant table, without lock or allocation, so it suits the audio thread too.
const Selector* Find(SInt16 selector) {
    for (const Selector& s : kSelectors) {
        if (s.selector == selector) return &s;
    }
    return nullptr;
}

}  // namespace

AudioComponentMethod AUBase::Lookup(SInt16 selector) {
    // Open, close, CanDo and version have no row, so Lookup gives null for them although CanDo
    // answers 1.
    const Selector* s = Find(selector);
    return s == nullptr ? nullptr : s->method;
}

bool AUBase::Answers(SInt16 selector) { return Find(selector) != nullptr; }

// CanDo is settled first and never touches This. Other selectors go to the table, and what the
// table lacks falls through to ComponentBase. A new request therefore needs just a row in
// kSelectors to be reported, looked up and dispatched.
ComponentResult AUBase::ComponentEntryDispatch(ComponentParameters* params, AUBase* This) {
    switch (params->what) {
        case kComponentCanDoSelect: {
            if (params->paramSize < sizeof(long)) return paramErr;
            const auto asked = ComponentParameterAt<SInt16>(params, 0, 1);
            const bool standard = asked == kComponentOpenSelect || asked == kComponentCloseSelect ||
                                  asked == kComponentCanDoSelect ||
                                  asked == kComponentVersionSelect;
            // The || binds tighter than the conditional, so this reads as (standard or in the
            // table) ? 1 : 0.
            return standard || Answers(asked) ? 1 : 0;
        }
        default: break;
    }
    if (const Selector* s = Find(params->what)) return s->fromBlock(*This, params);
    return ComponentBase::ComponentEntryDispatch(params, This);
}
