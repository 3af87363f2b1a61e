/*
 * Describes one set of requests from both ends: functions that a caller invokes on an instance
 * handle, and the pointer types of the plug-in methods that answer them. A selector obtains a
 * method from the factory's Lookup in a generic form, which is cast to the matching prototype and
 * called with the interface pointer first. Properties and parameters are addressed by ID, scope
 * and element together. Outcomes return as OSStatus, zero meaning success, while data travels
 * through pointers.
 */
#pragma once

// Linux substitute for <AudioToolbox/AUComponent.h>: the Audio Unit request set (selectors and
// the plug-in method prototypes behind them), scopes, error codes, render flags, callbacks and
// scheduled parameter events. The constants are members of unnamed enumerations with the types
// Apple fixes for them; the scheduled event's type is an enumeration of its own.
#include <AudioToolbox/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>

// This is the same pointer type as the component instance, so a unit can be passed straight to
// AudioComponentInstanceDispose or AudioComponentInstanceGetComponent.
typedef AudioComponentInstance AudioUnit;
// These aliases are all plain UInt32, so swapping an ID, a scope and an element in a call still
// compiles. The property and parameter functions below take them in the order ID, scope, element.
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
// Switches and list indexes also travel as Float32 and are converted by the receiver. Whole
// numbers are exact up to 16777216.
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;

enum : UInt32 {
    kAudioUnitType_Effect = 0x61756678  // 'aufx'
};

// Elements are numbered separately within each scope, so element 0 of the input scope and element
// 0 of the output scope are different things.
enum : AudioUnitScope {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    kAudioUnitScope_Group = 3,
    kAudioUnitScope_Part = 4
};

// No underlying type is fixed here, unlike the neighbouring groups. The values all fit the SInt16
// that Lookup takes.
enum {
    kAudioUnitRange = 0x0000,
    kAudioUnitInitializeSelect = 0x0001,
    kAudioUnitUninitializeSelect = 0x0002,
    kAudioUnitGetPropertyInfoSelect = 0x0003,
    kAudioUnitGetPropertySelect = 0x0004,
    kAudioUnitSetPropertySelect = 0x0005,
    kAudioUnitGetParameterSelect = 0x0006,
    kAudioUnitSetParameterSelect = 0x0007,
    kAudioUnitResetSelect = 0x0009,
    kAudioUnitAddPropertyListenerSelect = 0x000A,
    kAudioUnitRemovePropertyListenerSelect = 0x000B,
    kAudioUnitRenderSelect = 0x000E,
    kAudioUnitAddRenderNotifySelect = 0x000F,
    kAudioUnitRemoveRenderNotifySelect = 0x0010,
    kAudioUnitScheduleParametersSelect = 0x0011,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
    kAudioUnitComplexRenderSelect = 0x0013,
    kAudioUnitProcessSelect = 0x0014,
    kAudioUnitProcessMultipleSelect = 0x0015
};

// The fixed signed type keeps these negative. Success is not in the list, so code tests against
// noErr and compares particular errors by name; the numbering has gaps.
enum : OSStatus {
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    kAudioUnitErr_Initialized = -10849,
    kAudioUnitErr_InvalidOfflineRender = -10848,
    kAudioUnitErr_Unauthorized = -10847
};

// These are bits that can be set together. A notification after a failed render carries PostRender
// and PostRenderError, 8 | 256 = 264, so testing for equality with PostRender would miss it; use &
// instead.
enum : AudioUnitRenderActionFlags {
    kAudioUnitRenderAction_PreRender = 1u << 2,
    kAudioUnitRenderAction_PostRender = 1u << 3,
    kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
    kAudioUnitRenderAction_PostRenderError = 1u << 8
};

// One type serves two roles: supplying input to a unit and being notified around a render. In the
// second role the action flags tell the call before rendering from the one after. inRefCon is the
// pointer given at registration.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);

// The call says which property changed but not its new value; a listener that needs the value asks
// the unit for it.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit,
                                              AudioUnitPropertyID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement);

// An enumeration of its own, as on a Mac: an integer does not convert to it implicitly.
enum AUParameterEventType : UInt32 {
    // The values start at 1, so an event that was only zero-filled is neither immediate nor
    // ramped.
    kParameterEvent_Immediate = 1,
    kParameterEvent_Ramped = 2
};

// A tagged union: eventType says which member of eventValues is filled, and reading the other one
// would interpret offsets as values or the reverse.
struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union {
        struct {
            // Signed, because a ramp may have begun before the current buffer. With an offset of
            // -256, a duration of 512 and values from 0 to 1, the ramp is already at 0.5 on the
            // buffer's first frame.
            SInt32 startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            // Unsigned, unlike the ramp's start: an immediate change cannot lie before the buffer.
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};

// The plug-in methods a factory's Lookup hands out, one per selector.
using AudioUnitInitializeProc = OSStatus (*)(void* self);
using AudioUnitUninitializeProc = OSStatus (*)(void* self);
using AudioUnitGetPropertyInfoProc = OSStatus (*)(void* self, AudioUnitPropertyID prop,
                                                  AudioUnitScope scope, AudioUnitElement elem,
                                                  UInt32* outDataSize, Boolean* outWritable);
using AudioUnitGetPropertyProc = OSStatus (*)(void* self, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              void* outData, UInt32* ioDataSize);
using AudioUnitSetPropertyProc = OSStatus (*)(void* self, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              const void* inData, UInt32 inDataSize);
using AudioUnitAddPropertyListenerProc = OSStatus (*)(void* self, AudioUnitPropertyID prop,
                                                      AudioUnitPropertyListenerProc proc,
                                                      void* userData);
using AudioUnitRemovePropertyListenerProc = OSStatus (*)(void* self, AudioUnitPropertyID prop,
                                                         AudioUnitPropertyListenerProc proc);
using AudioUnitRemovePropertyListenerWithUserDataProc = OSStatus (*)(
    void* self, AudioUnitPropertyID prop, AudioUnitPropertyListenerProc proc, void* userData);
using AudioUnitAddRenderNotifyProc = OSStatus (*)(void* self, AURenderCallback proc,
                                                  void* userData);
using AudioUnitRemoveRenderNotifyProc = OSStatus (*)(void* self, AURenderCallback proc,
                                                     void* userData);
using AudioUnitScheduleParametersProc = OSStatus (*)(void* self,
                                                     const AudioUnitParameterEvent* events,
                                                     UInt32 numEvents);
using AudioUnitResetProc = OSStatus (*)(void* self, AudioUnitScope inScope,
                                        AudioUnitElement inElement);
using AudioUnitGetParameterProc = OSStatus (*)(void* inComponentStorage, AudioUnitParameterID inID,
                                               AudioUnitScope inScope, AudioUnitElement inElement,
                                               AudioUnitParameterValue* outValue);
using AudioUnitSetParameterProc = OSStatus (*)(void* inComponentStorage, AudioUnitParameterID inID,
                                               AudioUnitScope inScope, AudioUnitElement inElement,
                                               AudioUnitParameterValue inValue,
                                               UInt32 inBufferOffsetInFrames);
using AudioUnitRenderProc = OSStatus (*)(void* inComponentStorage,
                                         AudioUnitRenderActionFlags* ioActionFlags,
                                         const AudioTimeStamp* inTimeStamp,
                                         UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                                         AudioBufferList* ioData);

// A host's requests to a unit (and a unit's to the unit connected to its input), sent the way
// the instance was opened.
OSStatus AudioUnitInitialize(AudioUnit inUnit);
// Pairs with AudioUnitInitialize. Settings that are refused with kAudioUnitErr_Initialized can be
// changed after this call.
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
// Asking for the size first lets a caller allocate room for a property of variable length, such as
// a parameter list.
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable);
// ioDataSize works both ways: the caller puts in the room available at outData and reads back the
// bytes written. A loop has to set it again before each call.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// Property ID, procedure and user data must all match those of the registration, so one procedure
// registered twice with different data can be removed separately.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// The offset counts frames into the next buffer to be rendered, with 0 meaning its start.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
// The last argument counts events, not bytes: two events are passed as 2, not as 64.
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents);
// A request for more frames than the unit's maximum per slice is answered with
// kAudioUnitErr_TooManyFramesToProcess, so that maximum is agreed before rendering starts.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
// Clears what the unit remembers from earlier audio, such as after a jump in the timeline;
// parameter values stay as set.
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
