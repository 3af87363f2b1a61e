/*
 * Declares the numbers, layouts and signatures that a host and an Audio Unit must agree on to talk
 * to each other. A request is named by a selector, which a factory's Lookup turns into a method of
 * the matching Proc type; the AudioUnit functions at the end are the caller's side of those same
 * requests. Properties, parameters and render calls address their target by scope and element, and
 * results come back as an OSStatus. Constants are inline constexpr, so many sources can include
 * them, and framework_api.cpp checks many of these declarations at compile time.
 */
#pragma once

// Linux substitute for <AudioToolbox/AUComponent.h>: the Audio Unit request set (selectors and
// the plug-in method prototypes behind them), scopes, error codes, render flags, callbacks and
// scheduled parameter events.
#include <AudioToolbox/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>

using AudioUnit = AudioComponentInstance;
using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;

inline constexpr OSType kAudioUnitType_Effect = 0x61756678;  // 'aufx'

// Global is 0, so a scope that was merely zero-initialised already addresses the whole unit.
inline constexpr AudioUnitScope kAudioUnitScope_Global = 0;
inline constexpr AudioUnitScope kAudioUnitScope_Input = 1;
inline constexpr AudioUnitScope kAudioUnitScope_Output = 2;
inline constexpr AudioUnitScope kAudioUnitScope_Group = 3;
inline constexpr AudioUnitScope kAudioUnitScope_Part = 4;

// The base the selectors count up from. Staying above it keeps them apart from the Component
// Manager's negative ones.
inline constexpr SInt16 kAudioUnitRange = 0x0000;
inline constexpr SInt16 kAudioUnitInitializeSelect = 0x0001;
inline constexpr SInt16 kAudioUnitUninitializeSelect = 0x0002;
inline constexpr SInt16 kAudioUnitGetPropertyInfoSelect = 0x0003;
inline constexpr SInt16 kAudioUnitGetPropertySelect = 0x0004;
inline constexpr SInt16 kAudioUnitSetPropertySelect = 0x0005;
inline constexpr SInt16 kAudioUnitGetParameterSelect = 0x0006;
inline constexpr SInt16 kAudioUnitSetParameterSelect = 0x0007;
// 8 is skipped, as are 0x0C and 0x0D below. These numbers pass between separately built binaries,
// so closing the gaps would send requests to the wrong method.
inline constexpr SInt16 kAudioUnitResetSelect = 0x0009;
inline constexpr SInt16 kAudioUnitAddPropertyListenerSelect = 0x000A;
inline constexpr SInt16 kAudioUnitRemovePropertyListenerSelect = 0x000B;
// Hexadecimal here and decimal in framework_api.cpp: 0x0E is the 14 checked there, and 0x12 is its
// 18.
inline constexpr SInt16 kAudioUnitRenderSelect = 0x000E;
inline constexpr SInt16 kAudioUnitAddRenderNotifySelect = 0x000F;
inline constexpr SInt16 kAudioUnitRemoveRenderNotifySelect = 0x0010;
inline constexpr SInt16 kAudioUnitScheduleParametersSelect = 0x0011;
inline constexpr SInt16 kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012;
// The checks in framework_api.cpp stop at 0x12; code that starts to use one of these three adds it
// to that list first.
inline constexpr SInt16 kAudioUnitComplexRenderSelect = 0x0013;
inline constexpr SInt16 kAudioUnitProcessSelect = 0x0014;
inline constexpr SInt16 kAudioUnitProcessMultipleSelect = 0x0015;

// Errors are negative and noErr is 0, so callers compare with noErr and must not treat a result as
// true on success.
inline constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
inline constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
inline constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
inline constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
// The answer to a render request for more frames than the unit's maximum slice, the size its
// buffers are prepared for.
inline constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
inline constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
inline constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
inline constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
inline constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
inline constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
inline constexpr OSStatus kAudioUnitErr_Initialized = -10849;
inline constexpr OSStatus kAudioUnitErr_InvalidOfflineRender = -10848;
inline constexpr OSStatus kAudioUnitErr_Unauthorized = -10847;

// Pre and post mark which side of a render a notify callback is being called on, since one
// procedure serves both.
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PreRender = 1u << 2;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRender = 1u << 3;
// A hint travelling back through ioActionFlags that the rendered buffers hold silence, so a caller
// may skip work on them.
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_OutputIsSilence = 1u << 4;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRenderError = 1u << 8;

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                      UInt32 inNumberFrames, AudioBufferList* ioData);

using AudioUnitPropertyListenerProc = void (*)(void* inRefCon, AudioUnit inUnit,
                                               AudioUnitPropertyID inID, AudioUnitScope inScope,
                                               AudioUnitElement inElement);

using AUParameterEventType = UInt32;
// Numbering starts at 1, so an event left zeroed matches neither type.
inline constexpr AUParameterEventType kParameterEvent_Immediate = 1;
inline constexpr AUParameterEventType kParameterEvent_Ramped = 2;

// One scheduled change, with eventType as the tag for the union: the event must be filled in and
// read through the member that the tag names.
struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    // Both members start at the same byte, so value lies over durationInFrames. Reading a
    // 256-frame ramp as immediate would take the integer 256 for the bits of a float, a number
    // very close to 0.
    union {
        struct {
            // Signed, because a ramp can have begun in an earlier slice. A 1000-frame ramp that
            // started 512 frames ago arrives with -512.
            SInt32 startBufferOffset;
            // The length of the whole ramp and not of the part in this slice. In that example the
            // first frame is 512 / 1000 of the way from startValue to endValue.
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            // Unsigned, unlike the ramp's offset: an immediate change takes effect at a frame
            // within the slice and has no earlier part.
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
// The counterpart of AudioUnitInitialize. The instance stays open and can be initialized again,
// for instance after a change of format.
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
// Asked before AudioUnitGetProperty when the size is not known, so that the caller can provide a
// large enough buffer.
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable);
// ioDataSize must hold the size of outData on entry and holds the size of the result on return, so
// set it again before reusing it in a loop.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
// inProcUserData comes back as the callback's inRefCon, so whatever it points to must outlive the
// registration.
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// Takes the same procedure and user data as the registration, because the pair is what identifies
// it.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
// The procedure runs on the thread that renders, before and after each render, so it must not
// block.
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// The offset is a frame within the next slice, which lets the change land between slice
// boundaries; 0 means its start.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
// Each event carries its own scope, element and parameter, so a single call can change several
// parameters.
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents);
// Pulls one slice from the unit. The frame count must not be above the unit's maximum frames per
// slice, and ioData needs one buffer per channel when the format is non-interleaved.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
// Clears what the unit remembers of earlier audio, such as delay lines, and leaves its parameter
// values as they are.
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
