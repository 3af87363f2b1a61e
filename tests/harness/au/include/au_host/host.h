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
#include "engine/host_time.h"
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

// The bundle's two components: the click (Tockwhirl3, both routes) and the click that follows
// the host (Tockwhirl3 Follow, its factory only).
enum class Unit {
    click,
    follow
};

}  // namespace tw3::test

using tw3::test::Route;
using tw3::test::Unit;

struct BundleRegistration {
    std::string executable;   // CFBundleExecutable
    std::string packageType;  // CFBundlePackageType
    std::string type, subtype, manufacturer, name, factoryFunction;
    UInt64 version = 0;
    AudioComponentDescription description{};
};

std::string BundleDirectory();
std::string ReadFile(const std::string& path);  // empty when it cannot be read
// Every AudioComponents entry, in the Info.plist's order.
const std::vector<BundleRegistration>& Registrations();
const BundleRegistration& Registration();  // the first entry: the click
const BundleRegistration& RegistrationOf(Unit unit);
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

// A host's transport as a test scripts it, told to a unit through the host callbacks: the
// position at the next render's first frame moves on by the frames of each render while playing.
// Positions are sent exact, or rounded to `rounding` quarter notes as some hosts round them.
struct ScriptedTransport {
    bool playing = true;
    Float64 position = 0.0;  // quarter notes at the next render's first frame
    Float64 tempo = 120.0;   // quarter notes per minute
    Float32 numerator = 4.0f;
    UInt32 denominator = 4;
    Float64 barOrigin = 0.0;  // a bar line; the others follow at the meter's bar length
    Float64 sampleRate = 44100.0;
    Float64 rounding = 0.0;
    // Which procedures the host offers; the record it hands over holds this many of them.
    bool offersBeatAndTempo = true;
    bool offersMusicalTime = true;
    bool offersTransport = true;
    bool offersTransport2 = true;
    // What the unit did with them.
    int calls = 0;
    int callsOutsideRender = 0;
    bool inRender = false;

    HostCallbackInfo Callbacks();
    // The position a host sends (rounded where it rounds), the current bar's downbeat, and the
    // whole as the engine's host-time record, as the unit should read it from the callbacks.
    Float64 SentPosition() const;
    Float64 SentDownBeat() const;
    tw3::HostTime Time() const;
    void Advance(UInt32 frames);
};

class HostedUnit {
public:
    // Opens an instance of `unit` through `route` (the follow unit has the factory route only).
    explicit HostedUnit(Route route = tw3::test::routeUnderTest(), Unit unit = Unit::click);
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
                    UInt32 frames, AudioBufferList* data);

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
    // Hands the unit the transport's callbacks, the record cut to `size` bytes as an older host
    // sends it; every render after that tells the transport it is inside a render and moves it on.
    OSStatus SetHostCallbacks(ScriptedTransport& transport, UInt32 size = sizeof(HostCallbackInfo));

private:
    Route mRoute;
    AudioUnit mInstance = nullptr;
    ScriptedTransport* mTransport = nullptr;
};
