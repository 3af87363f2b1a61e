/*
 * Fixes the numbers, flag bits and record layouts that a host and an Audio Unit exchange through
 * property calls. An ID selects the property, and its record crosses as untyped bytes with a size,
 * so both sides must agree on field order and width. In the parameter record, the flags and the
 * unit decide how the string fields are read and who releases them.
 */
#pragma once

// Linux substitute for <AudioToolbox/AudioUnitProperties.h>: property IDs and the records they
// carry; parameter units and flags; the keys of the class-info dictionary.
#include <AudioToolbox/AUComponent.h>
#include <CoreFoundation/CoreFoundation.h>

// Separately built hosts and units compare these numbers, so a new ID may be added but an existing
// one must keep its value.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_MakeConnection = 1;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterInfo = 4;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedNumChannels = 13;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueStrings = 16;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_TailTime = 20;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_LastRenderError = 22;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SetRenderCallback = 23;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_InPlaceProcessing = 29;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_PresentPreset = 36;

struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    // Handed back to the callback as it is, so what it points to must outlive the callback's
    // installation.
    void* inputProcRefCon;
};

// The counts are signed because negative values are wildcards: {1, 2} is mono in and stereo out,
// while {-1, -1} takes any count that is the same on both sides.
struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
};

struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};

struct AUPreset {
    // Negative for a user preset, zero or above for a factory preset.
    SInt32 presetNumber;
    CFStringRef presetName;
};

using AudioUnitParameterUnit = UInt32;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Generic = 0;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Indexed = 1;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Boolean = 2;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_BPM = 22;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_CustomUnit = 26;

using AudioUnitParameterOptions = UInt32;
// Set when the receiver of the record must release cfNameString after use.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CFNameRelease = 1u << 4;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_OmitFromPresets = 1u << 13;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_MeterReadOnly = 1u << 15;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CanRamp = 1u << 25;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_HasCFNameString = 1u << 27;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsReadable = 1u << 30;
// The unsigned literal matters here, since 1 << 31 does not fit a signed 32-bit int.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsWritable = 1u << 31;

struct AudioUnitParameterInfo {
    char name[52];
    // Read when unit is kAudioUnitParameterUnit_CustomUnit.
    CFStringRef unitName;
    UInt32 clumpID;
    // Holds a string when flags has kAudioUnitParameterFlag_HasCFNameString.
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

// Keys of the class-info dictionary.
#define kAUPresetVersionKey "version"
// The keys are macros, not constants, because CFSTR pastes its argument between string literals.
#define kAUPresetTypeKey "type"
#define kAUPresetSubtypeKey "subtype"
#define kAUPresetManufacturerKey "manufacturer"
#define kAUPresetDataKey "data"
#define kAUPresetNameKey "name"
#define kAUPresetPartKey "part"
