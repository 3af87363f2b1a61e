#pragma once

// A host's view of the bundle: the registration read from its Info.plist, the binary opened with
// dlopen, and instances driven only through Component Manager requests to Tockwhirl3Entry.
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "au/sdk/AUComponent.h"
#include "au/sdk/AudioUnitProperties.h"

struct BundleRegistration {
    std::string executable;   // CFBundleExecutable
    std::string packageType;  // CFBundlePackageType
    std::string type, subtype, manufacturer, name, factoryFunction;
    UInt64 version = 0;
    ComponentDescription description{};
};

std::string BundleDirectory();
std::string ReadFile(const std::string& path);  // empty when it cannot be read
const BundleRegistration& Registration();       // the first AudioComponents entry
ComponentRoutine BundleEntry();                 // Tockwhirl3Entry of the loaded binary

// One argument slot as the caller of a component fills it.
template <typename T>
long Slot(T value) {
    static_assert(sizeof(T) <= sizeof(long));
    long slot = 0;
    std::memcpy(&slot, &value, sizeof value);
    return slot;
}

// A buffer list that owns its samples, `channels` buffers of `frames` frames.
class HostBuffers {
public:
    HostBuffers(UInt32 channels, UInt32 frames, float fill = 0.0f);
    AudioBufferList* List() { return reinterpret_cast<AudioBufferList*>(&mList[0]); }
    float* Channel(UInt32 c) { return mSamples[c].data(); }
    std::vector<float>& Samples(UInt32 c) { return mSamples[c]; }
    // Hands the unit empty entries, asking for its own buffers.
    void ClearPointers();

private:
    std::vector<std::vector<float>> mSamples;
    static constexpr UInt32 kMaxChannels = 8;
    long mList[(AudioBufferListSize(kMaxChannels) + sizeof(long) - 1) / sizeof(long)] = {};
};

// What an input callback delivers and what it saw when the unit pulled it.
struct InputSource {
    float fill = 0.0f;
    OSStatus result = noErr;
    int calls = 0;
    unsigned mxcsrDuringPull = 0;
    Float64 lastSampleTime = -1.0;
    static OSStatus Callback(void* refCon, AudioUnitRenderActionFlags* flags,
                             const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                             AudioBufferList* ioData);
};

class HostedUnit {
public:
    HostedUnit();  // opens an instance
    ~HostedUnit();
    HostedUnit(const HostedUnit&) = delete;
    HostedUnit& operator=(const HostedUnit&) = delete;

    ComponentResult Call(SInt16 selector, std::initializer_list<long> args);
    ComponentInstance Instance() { return &mRecord; }
    bool Opened() const { return mRecord.storage != nullptr; }

    ComponentResult Version() { return Call(kComponentVersionSelect, {}); }
    OSStatus Initialize() { return Call(kAudioUnitInitializeSelect, {}); }
    OSStatus Uninitialize() { return Call(kAudioUnitUninitializeSelect, {}); }
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) {
        return Call(kAudioUnitResetSelect, {Slot(scope), Slot(element)});
    }

    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32* size, Boolean* writable);
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* data, UInt32* size);
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size);
    template <typename T>
    OSStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& out) {
        UInt32 size = sizeof(T);
        return GetProperty(id, scope, element, &out, &size);
    }
    template <typename T>
    OSStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                 const T& value) {
        return SetProperty(id, scope, element, &value, sizeof(T));
    }

    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          Float32* value);
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          Float32 value, UInt32 offset = 0);
    Float32 Parameter(AudioUnitParameterID id);  // global scope, element 0
    OSStatus ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count);
    OSStatus Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                    UInt32 frames, AudioBufferList* data);

    // Host chores built on the requests above.
    OSStatus ConnectInput(InputSource& source);
    OSStatus SetChannels(AudioUnitScope scope, UInt32 channels);
    OSStatus SetSampleRate(Float64 rate);  // input and output bus
    OSStatus SetBypass(bool on) { return Set<UInt32>(kAudioUnitProperty_BypassEffect, 0, 0, on); }
    OSStatus RenderAt(Float64 sampleTime, UInt32 frames, HostBuffers& out);

private:
    ComponentInstanceRecord mRecord;
};
