/*
 * Fixes the numbers and struct layouts that a host and a unit exchange when one calls the other. A
 * selector says which request is meant, a scope with an element says which part of the unit it is
 * aimed at, and the OSStatus that comes back is noErr or one of the negative codes. The values and
 * the field order are the binary interface itself: separately built hosts pass them as raw numbers
 * and memory, so changing one breaks those callers without a compile error here.
 */
#pragma once

// The Audio Unit request set: selectors, scopes, error codes, render flags and callbacks.
#include "au/sdk/Components.h"
#include "au/sdk/CoreAudioTypes.h"

using AudioUnit = ComponentInstance;
using AudioComponentInstance = ComponentInstance;
using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;

inline constexpr OSType kAudioUnitType_Effect = FourCharCode("aufx");

inline constexpr AudioUnitScope kAudioUnitScope_Global = 0;
inline constexpr AudioUnitScope kAudioUnitScope_Input = 1;
inline constexpr AudioUnitScope kAudioUnitScope_Output = 2;
inline constexpr AudioUnitScope kAudioUnitScope_Group = 3;
inline constexpr AudioUnitScope kAudioUnitScope_Part = 4;

// The numbers have gaps (0x0007 is followed by 0x0009), so they cannot serve as array indexes;
// AUDispatch.cpp searches its table by value.
inline constexpr SInt16 kAudioUnitInitializeSelect = 0x0001;
inline constexpr SInt16 kAudioUnitUninitializeSelect = 0x0002;
inline constexpr SInt16 kAudioUnitGetPropertyInfoSelect = 0x0003;
inline constexpr SInt16 kAudioUnitGetPropertySelect = 0x0004;
inline constexpr SInt16 kAudioUnitSetPropertySelect = 0x0005;
inline constexpr SInt16 kAudioUnitGetParameterSelect = 0x0006;
inline constexpr SInt16 kAudioUnitSetParameterSelect = 0x0007;
inline constexpr SInt16 kAudioUnitResetSelect = 0x0009;
inline constexpr SInt16 kAudioUnitAddPropertyListenerSelect = 0x000A;
inline constexpr SInt16 kAudioUnitRemovePropertyListenerSelect = 0x000B;
inline constexpr SInt16 kAudioUnitRenderSelect = 0x000E;
inline constexpr SInt16 kAudioUnitAddRenderNotifySelect = 0x000F;
inline constexpr SInt16 kAudioUnitRemoveRenderNotifySelect = 0x0010;
inline constexpr SInt16 kAudioUnitScheduleParametersSelect = 0x0011;

inline constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
inline constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
inline constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
inline constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
inline constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
inline constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
inline constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
inline constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
inline constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
inline constexpr OSStatus kAudioUnitErr_Initialized = -10849;
// An alias, so a null argument and a request block that is too short reach the host as the same
// number.
inline constexpr OSStatus kAudio_ParamError = paramErr;

// Single bits, combined with OR and tested with AND: pre-render is 4, post-render 8, silence 16.
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PreRender = 1u << 2;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRender = 1u << 3;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_OutputIsSilence = 1u << 4;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRenderError = 1u << 8;

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                      UInt32 inNumberFrames, AudioBufferList* ioData);

// The pair holds a bare pointer and owns nothing; what inputProcRefCon points to must outlive the
// last call of inputProc.
struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
};

using AUParameterEventType = UInt32;
inline constexpr AUParameterEventType kParameterEvent_Immediate = 1;
inline constexpr AUParameterEventType kParameterEvent_Ramped = 2;

struct AudioUnitParameterEventRamp {
    // Signed, because a ramp may have begun in an earlier buffer. With an offset of -64 and a
    // duration of 256, a quarter of the ramp is over at frame 0 and 192 frames remain.
    SInt32 startBufferOffset;
    UInt32 durationInFrames;
    AudioUnitParameterValue startValue;
    AudioUnitParameterValue endValue;
};

struct AudioUnitParameterEventImmediate {
    UInt32 bufferOffset;
    AudioUnitParameterValue value;
};

struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    // Both members share the same storage; eventType tells which one was written and may be read.
    union {
        AudioUnitParameterEventRamp ramp;
        AudioUnitParameterEventImmediate immediate;
    } eventValues;
};
// Four 4-byte fields plus the 16-byte ramp make 32. Events arrive as an array, so another size
// would misplace every event after the first.
static_assert(sizeof(AudioUnitParameterEvent) == 32);

// Asks another unit for audio through the Component Manager, as a connected input does.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
