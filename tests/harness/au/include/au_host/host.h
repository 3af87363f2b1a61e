#pragma once

// A host's view of the bundle, with no test framework in it: the registration read from its
// Info.plist, the binary opened with dlopen, and instances opened through either of the bundle's
// two entries and driven only through the framework's Audio Unit calls. The AU suites, the
// reliability tests and the fuzzer all link it.
#include <AudioToolbox/AudioUnit.h>
#include <CoreServices/CoreServices.h>  // the Component Manager's entry, requests and results

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "AudioBufferListAccess.h"
#include "engine/clock_settings.h"
#include "engine/natural_parameters.h"

// The substitute frameworks (Linux) let a host reach into the records behind the handles, to
// send Component Manager requests to the entry; the system's frameworks (a Mac) do not.
#if defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
#include <SubstituteHost/ComponentRecords.h>
#endif

namespace tw3::test {

// How a host reaches the unit: the Component Manager entry (Tockwhirl3Entry, a request block
// per call) or the Info.plist's factory (Tockwhirl3Factory, one looked-up method per request).
enum class Route {
    entry,
    factory
};
inline constexpr Route kRoutes[] = {Route::entry, Route::factory};
const char* nameOf(Route route);
// The route this run tests: TW3_AU_ROUTE=entry|factory; when unset the entry (on a Mac the
// factory, its only route).
Route routeUnderTest();

}  // namespace tw3::test

using tw3::test::Route;

struct BundleRegistration {
    std::string executable;   // CFBundleExecutable
    std::string packageType;  // CFBundlePackageType
    std::string type, subtype, manufacturer, name, factoryFunction;
    UInt64 version = 0;
    AudioComponentDescription description{};
};

std::string BundleDirectory();
std::string ReadFile(const std::string& path);  // empty when it cannot be read
const BundleRegistration& Registration();       // the first AudioComponents entry
// The bundle binary's exports, by name; null when it has none of that name.
void* BundleSymbol(const char* name);
ComponentRoutineProcPtr BundleEntry();          // Tockwhirl3Entry
AudioComponentFactoryFunction BundleFactory();  // the Info.plist's factoryFunction

#if defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
// One argument slot of a Component Manager request, for the requests a test sends to the entry.
template <typename T>
long Slot(T value) {
    return ComponentRequestSlot(value);
}
#endif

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
    explicit HostedUnit(Route route = tw3::test::routeUnderTest());  // opens an instance
    ~HostedUnit();
    HostedUnit(const HostedUnit&) = delete;
    HostedUnit& operator=(const HostedUnit&) = delete;

    Route route() const { return mRoute; }
    AudioUnit Instance() { return mInstance; }
    bool Opened() const { return mInstance != nullptr; }

    // A raw Component Manager request to the entry with the instance's storage (entry route).
    ComponentResult Call(SInt16 selector, std::initializer_list<long> args);
    // The method the factory's Lookup gives for a selector (factory route).
    AudioComponentMethod Lookup(SInt16 selector);

    ComponentResult Version() { return Call(kComponentVersionSelect, {}); }
    OSStatus Initialize() { return AudioUnitInitialize(mInstance); }
    OSStatus Uninitialize() { return AudioUnitUninitialize(mInstance); }
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) {
        return AudioUnitReset(mInstance, scope, element);
    }

    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32* size, Boolean* writable) {
        return AudioUnitGetPropertyInfo(mInstance, id, scope, element, size, writable);
    }
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* data, UInt32* size) {
        return AudioUnitGetProperty(mInstance, id, scope, element, data, size);
    }
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size) {
        return AudioUnitSetProperty(mInstance, id, scope, element, data, size);
    }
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
                          Float32* value) {
        return AudioUnitGetParameter(mInstance, id, scope, element, value);
    }
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          Float32 value, UInt32 offset = 0) {
        return AudioUnitSetParameter(mInstance, id, scope, element, value, offset);
    }
    Float32 Parameter(AudioUnitParameterID id);  // global scope, element 0
    // Every parameter, global scope, element 0, in order.
    OSStatus SetParameters(const tw3::NaturalValues& values);
    OSStatus ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
        return AudioUnitScheduleParameters(mInstance, events, count);
    }
    OSStatus Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                    UInt32 frames, AudioBufferList* data) {
        return AudioUnitRender(mInstance, flags, timeStamp, bus, frames, data);
    }

    OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                 void* userData) {
        return AudioUnitAddPropertyListener(mInstance, id, proc, userData);
    }
    OSStatus RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                    void* userData) {
        return AudioUnitRemovePropertyListenerWithUserData(mInstance, id, proc, userData);
    }
    // The older request without user data: every registration of `proc` for `id` goes.
    OSStatus RemovePropertyListenerWithoutUserData(AudioUnitPropertyID id,
                                                   AudioUnitPropertyListenerProc proc);
    OSStatus AddRenderNotify(AURenderCallback proc, void* userData) {
        return AudioUnitAddRenderNotify(mInstance, proc, userData);
    }
    OSStatus RemoveRenderNotify(AURenderCallback proc, void* userData) {
        return AudioUnitRemoveRenderNotify(mInstance, proc, userData);
    }

    // Host chores built on the requests above.
    OSStatus ConnectInput(InputSource& source);
    OSStatus SetChannels(AudioUnitScope scope, UInt32 channels);
    OSStatus SetSampleRate(Float64 rate);  // input and output bus
    OSStatus SetBypass(bool on) { return Set<UInt32>(kAudioUnitProperty_BypassEffect, 0, 0, on); }
    OSStatus RenderAt(Float64 sampleTime, UInt32 frames, HostBuffers& out);

private:
    Route mRoute;
    AudioUnit mInstance = nullptr;
};
