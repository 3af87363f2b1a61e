#pragma once

// Linux substitute for <AudioToolbox/AudioComponent.h>: how a host finds and opens a component
// through the factory its Info.plist names, and what a component asks about itself.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

struct OpaqueAudioComponent;
using AudioComponent = OpaqueAudioComponent*;
using AudioComponentInstance = ComponentInstanceRecord*;

struct AudioComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

using AudioComponentFlags = UInt32;
inline constexpr AudioComponentFlags kAudioComponentFlag_Unsearchable = 1;
inline constexpr AudioComponentFlags kAudioComponentFlag_SandboxSafe = 2;
inline constexpr AudioComponentFlags kAudioComponentFlag_IsV3AudioUnit = 4;
inline constexpr AudioComponentFlags kAudioComponentFlag_RequiresAsyncInstantiation = 8;
inline constexpr AudioComponentFlags kAudioComponentFlag_CanLoadInProcess = 0x10;

// A looked-up method; each is called with the interface pointer first, then its own arguments.
using AudioComponentMethod = OSStatus (*)(void* self, ...);

struct AudioComponentPlugInInterface {
    OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
    OSStatus (*Close)(void* self);
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};

using AudioComponentFactoryFunction =
    AudioComponentPlugInInterface* (*)(const AudioComponentDescription* inDesc);

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);
OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc);
