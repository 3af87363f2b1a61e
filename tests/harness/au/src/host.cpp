/*
 * Reads a built Audio Unit bundle and drives it as a host would. The Info.plist is parsed once and
 * cached; the registrations it yields name the binary to open, the exported symbols to look up and
 * the component that each hosted instance is opened from. A hosted instance then passes its calls
 * to the framework, or on the entry route can also build raw request blocks. When a scripted
 * transport is attached, rendering marks it as inside a render, lets the unit's callbacks query
 * it, and moves its position on once the render has succeeded. Set-up that cannot work throws
 * std::runtime_error, while the unit's own results are mostly returned as status codes.
 */
#include "au_host/host.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ScopedDenormalFlush.h"

#ifndef TW3_AU_BUNDLE_DIR
#error "the build names the bundle directory"
#endif

namespace tw3::test {

const char* nameOf(Route route) {
    switch (route) {
        case Route::entry: return "entry";
        case Route::factory: return "factory";
    }
    return "";
}

// A variable that is set to anything else, even to nothing, throws, so a misspelt route cannot
// quietly test the default one. As the default argument of HostedUnit's constructor this runs
// again for each instance opened without a route.
Route routeUnderTest() {
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
    constexpr Route kUnset = Route::factory;  // the only route a Mac host has
#else
    constexpr Route kUnset = Route::entry;
#endif
    const char* chosen = std::getenv("TW3_AU_ROUTE");
    if (chosen == nullptr) return kUnset;
    if (std::string(chosen) == nameOf(Route::entry)) return Route::entry;
    if (std::string(chosen) == nameOf(Route::factory)) return Route::factory;
    throw std::runtime_error(std::string("TW3_AU_ROUTE is entry or factory, not ") + chosen);
}

}  // namespace tw3::test

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

namespace {

// Owns one Core Foundation reference.
struct Owned {
    CFTypeRef object;
    explicit Owned(CFTypeRef o) : object(o) {}
    ~Owned() {
        if (object != nullptr) CFRelease(object);
    }
    // A copy would release the same reference a second time.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Accepts null or a value of another type and answers null, so lookups can be chained without
// checks in between. The result is borrowed from the dictionary: it must not be released, and it
// lasts only as long as the property list that holds it.
const void* ValueAt(CFTypeRef dictionary, const char* key) {
    if (dictionary == nullptr || CFGetTypeID(dictionary) != CFDictionaryGetTypeID()) return nullptr;
    const Owned name(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), name.object);
}

// A missing key, a value that is not a string, and text that does not fit 256 bytes with its
// terminator all give an empty string. For the three component codes that then ends in CodeOf's
// exception.
std::string StringAt(CFTypeRef dictionary, const char* key) {
    const void* value = ValueAt(dictionary, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    char text[256] = {};
    if (!CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text,
                            kCFStringEncodingUTF8)) {
        return {};
    }
    return text;
}

// Packs the characters with the first in the highest byte: "aufx" becomes 0x61756678. The cast to
// UInt8 keeps a character above 0x7F from being sign-extended over the bytes already packed.
OSType CodeOf(const std::string& text) {
    if (text.size() != 4) throw std::runtime_error("a four-character code was expected: " + text);
    OSType code = 0;
    for (char c : text) code = (code << 8) | static_cast<UInt8>(c);
    return code;
}

// The Info.plist read through Core Foundation's property lists, as a Mac host reads it.
std::vector<BundleRegistration> ReadRegistrations() {
    const std::string xml = ReadFile(BundleDirectory() + "/Contents/Info.plist");
    const Owned data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()),
                                  static_cast<CFIndex>(xml.size())));
    // Everything read below is borrowed from this root, so it has to stay owned until the last
    // entry has been copied into its strings.
    const Owned root(CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(data.object),
                                                  kCFPropertyListImmutable, nullptr, nullptr));
    if (root.object == nullptr) throw std::runtime_error("Info.plist is not a property list");

    const void* components = ValueAt(root.object, "AudioComponents");
    if (components == nullptr || CFGetTypeID(components) != CFArrayGetTypeID() ||
        CFArrayGetCount(static_cast<CFArrayRef>(components)) == 0) {
        throw std::runtime_error("Info.plist has no AudioComponents entry");
    }
    std::vector<BundleRegistration> all;
    for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(components)); ++i) {
        const void* entry = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(components), i);
        BundleRegistration r;
        // These two keys belong to the whole bundle and are read from the root, so each
        // registration carries the same values; the others come from the component's own entry.
        r.executable = StringAt(root.object, "CFBundleExecutable");
        r.packageType = StringAt(root.object, "CFBundlePackageType");
        r.type = StringAt(entry, "type");
        r.subtype = StringAt(entry, "subtype");
        r.manufacturer = StringAt(entry, "manufacturer");
        r.name = StringAt(entry, "name");
        r.factoryFunction = StringAt(entry, "factoryFunction");
        // Only a numeric version is taken. A missing one, or one written as a string, leaves the
        // version at 0.
        if (const void* version = ValueAt(entry, "version");
            version != nullptr && CFGetTypeID(version) == CFNumberGetTypeID()) {
            SInt64 v = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt64Type, &v);
            r.version = static_cast<UInt64>(v);
        }
        r.description = {CodeOf(r.type), CodeOf(r.subtype), CodeOf(r.manufacturer), 0, 0};
        all.push_back(r);
    }
    return all;
}

AudioComponentFactoryFunction FactoryOf(const BundleRegistration& registration) {
    void* symbol = BundleSymbol(registration.factoryFunction.c_str());
    if (symbol == nullptr) throw std::runtime_error("the Info.plist's factory is not exported");
    return reinterpret_cast<AudioComponentFactoryFunction>(symbol);
}

// Opened on first use and kept open for the rest of the process, so symbols and function pointers
// taken from it stay valid. If opening throws, the static stays uninitialised and the next call
// tries again.
void* BundleLibrary() {
    static void* const library = [] {
        const std::string binary =
            BundleDirectory() + "/Contents/MacOS/" + Registration().executable;
        // RTLD_NOW makes an unresolved symbol fail here, with a message, and not later in the
        // middle of a render. RTLD_LOCAL keeps the bundle's names out of the global scope, so they
        // are found only through this handle.
        void* opened = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (opened == nullptr) throw std::runtime_error(dlerror());
        return opened;
    }();
    return library;
}

// The component as the system would register it from the bundle, one per unit and route.
AudioComponent ComponentFor(Route route, Unit unit) {
    const BundleRegistration& registration = RegistrationOf(unit);
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
    if (route != Route::factory) {
        throw std::runtime_error("a Mac host opens this unit through its factory only");
    }
    // One slot per unit for the life of the process, so that opening many instances registers each
    // component only once.
    static AudioComponent components[2] = {};
    AudioComponent& component = components[unit == Unit::follow ? 1 : 0];
    if (component == nullptr) {
        const Owned name(
            CFStringCreateWithCString(nullptr, registration.name.c_str(), kCFStringEncodingUTF8));
        component = AudioComponentRegister(
            &registration.description, static_cast<CFStringRef>(name.object),
            static_cast<UInt32>(registration.version), FactoryOf(registration));
    }
    return component;
#else
    if (unit == Unit::follow) {
        if (route != Route::factory) {
            throw std::runtime_error("the follow unit is opened through its factory only");
        }
        // Static because the instance keeps using its component after this function returns: Call
        // reaches the entry through it.
        static OpaqueAudioComponent follow{registration.description, nullptr,
                                           FactoryOf(registration)};
        return &follow;
    }
    // Both records are built on the first request for the click, whichever route asked, so a
    // bundle that lacks either export throws here even when only the other route is under test.
    static OpaqueAudioComponent byEntry{registration.description, BundleEntry(), nullptr};
    static OpaqueAudioComponent byFactory{registration.description, nullptr,
                                          FactoryOf(registration)};
    return route == Route::entry ? &byEntry : &byFactory;
#endif
}

}  // namespace

std::string BundleDirectory() { return TW3_AU_BUNDLE_DIR; }

const std::vector<BundleRegistration>& Registrations() {
    static const std::vector<BundleRegistration> registrations = ReadRegistrations();
    return registrations;
}

const BundleRegistration& Registration() { return Registrations().front(); }

// The order of the Info.plist's entries decides, not their subtypes: the first is taken as the
// click and the second as the follow unit. Swapping them there would swap the units here.
const BundleRegistration& RegistrationOf(Unit unit) {
    if (unit == Unit::click) return Registration();
    if (Registrations().size() < 2) throw std::runtime_error("the Info.plist has one component");
    return Registrations()[1];
}

void* BundleSymbol(const char* name) { return dlsym(BundleLibrary(), name); }

ComponentRoutineProcPtr BundleEntry() {
    void* symbol = BundleSymbol("Tockwhirl3Entry");
    if (symbol == nullptr) throw std::runtime_error("no Tockwhirl3Entry in the bundle");
    return reinterpret_cast<ComponentRoutineProcPtr>(symbol);
}

AudioComponentFactoryFunction BundleFactory() { return FactoryOf(Registration()); }

HostBuffers::HostBuffers(UInt32 channels, UInt32 frames, float fill)
    : mSamples(channels, std::vector<float>(frames, fill)) {
    // Checked before the list is written, because mList has room for kMaxChannels buffer records
    // and no more.
    if (channels > kMaxChannels) throw std::runtime_error("too many channels for a test buffer");
    List()->mNumberBuffers = channels;
    for (UInt32 c = 0; c < channels; ++c) {
        AudioBuffer& b = AudioBufferAt(*List(), c);
        // One channel per buffer, not interleaved, so the byte size counts a single channel: 512
        // frames give 2048 bytes.
        b.mNumberChannels = 1;
        b.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
        b.mData = mSamples[c].data();
    }
}

// The byte sizes and the samples in mSamples stay as they were, but the list no longer points at
// them. What the unit renders into its own buffers has to be read through List(), not Channel() or
// Samples().
void HostBuffers::ClearPointers() {
    for (UInt32 c = 0; c < List()->mNumberBuffers; ++c) AudioBufferAt(*List(), c).mData = nullptr;
}

OSStatus InputSource::Callback(void* refCon, AudioUnitRenderActionFlags*,
                               const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                               AudioBufferList* ioData) {
    auto* self = static_cast<InputSource*>(refCon);
    ++self->calls;
    self->lastSampleTime = timeStamp->mSampleTime;
#if defined(TW3_AU_HAS_MXCSR)
    // Read on the thread and at the moment of the pull, so a test can see which floating-point
    // mode the unit has in force while it calls out to its host.
    self->mxcsrDuringPull = _mm_getcsr();
#endif
    // The buffers are filled even when `result` is an error, so a test can check that the unit
    // goes by the status and not by the samples. Each buffer must have memory for `frames` floats
    // of a single channel.
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        auto* samples = static_cast<float*>(AudioBufferAt(*ioData, c).mData);
        for (UInt32 i = 0; i < frames; ++i) samples[i] = self->fill;
    }
    return self->result;
}

HostedUnit::HostedUnit(Route route, Unit unit) : mRoute(route) {
    const OSStatus opened = AudioComponentInstanceNew(ComponentFor(route, unit), &mInstance);
    if (opened != noErr || mInstance == nullptr) {
        throw std::runtime_error(std::string("the component did not open through its ") +
                                 tw3::test::nameOf(route) + ": " + std::to_string(opened));
    }
}

HostedUnit::~HostedUnit() {
    if (mInstance != nullptr) AudioComponentInstanceDispose(mInstance);
}

// Bypasses the framework's dispatch and calls the entry directly with the instance's storage, so
// the entry's own handling of a selector and its arguments is what gets tested.
ComponentResult HostedUnit::Call(SInt16 selector, std::initializer_list<long> args) {
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
    (void)selector;
    (void)args;
    throw std::runtime_error("Component Manager requests are not sent on a Mac");
#else
    if (mRoute != Route::entry) throw std::runtime_error("a request block goes to the entry");
    static_assert(sizeof(long) == 8, "the request block below is the LP64 layout");
    // Header (flags, paramSize, what, padding), the instance, then the arguments in order.
    long block[2 + 8] = {};
    if (args.size() > 8) throw std::runtime_error("too many arguments for one request");
    auto* params = reinterpret_cast<ComponentParameters*>(&block[0]);
    params->flags = 0;
    // Counts the arguments alone, without the header and the instance. The two arguments of the
    // listener removal below give 16 and lie in block[2] and block[3].
    params->paramSize = static_cast<UInt8>(args.size() * sizeof(long));
    params->what = selector;
    block[1] = Slot(mInstance);
    std::size_t i = 2;
    for (long a : args) block[i++] = a;
    return mInstance->component->entry(params, mInstance->storage);
#endif
}

AudioComponentMethod HostedUnit::Lookup(SInt16 selector) {
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
    (void)selector;
    throw std::runtime_error("a Mac host does not hand out the instance's interface");
#else
    if (mRoute != Route::factory) throw std::runtime_error("Lookup belongs to the factory route");
    return mInstance->plugIn->Lookup(selector);
#endif
}

OSStatus HostedUnit::RemovePropertyListenerWithoutUserData(AudioUnitPropertyID id,
                                                           AudioUnitPropertyListenerProc proc) {
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
    (void)id;
    (void)proc;
    throw std::runtime_error("the request without user data is not sent on a Mac");
#else
    if (mRoute == Route::entry) {
        return Call(kAudioUnitRemovePropertyListenerSelect, {Slot(id), Slot(proc)});
    }
    const auto method = reinterpret_cast<AudioUnitRemovePropertyListenerProc>(
        Lookup(kAudioUnitRemovePropertyListenerSelect));
    // The factory route's counterpart of an entry that does not know the selector, so a test sees
    // a status on either route.
    if (method == nullptr) return badComponentSelector;
    // A looked-up method takes the plug-in interface as its first argument, not the AudioUnit
    // handle.
    return method(mInstance->plugIn, id, proc);
#endif
}

Float32 HostedUnit::Parameter(AudioUnitParameterID id) {
    // An unlikely value, so that a unit which reports success without writing the output shows up
    // in the comparison; a plausible 0 could hide it.
    Float32 value = -12345.0f;
    const OSStatus result = GetParameter(id, kAudioUnitScope_Global, 0, &value);
    if (result != noErr) throw std::runtime_error("parameter query failed");
    return value;
}

// Stops at the first refusal, and the parameters before it keep their new values. The engine's
// index serves both as the Audio Unit parameter id and as the position in `values`.
OSStatus HostedUnit::SetParameters(const tw3::NaturalValues& values) {
    for (const tw3::ParameterId id : tw3::kParameterIds) {
        const OSStatus result =
            SetParameter(tw3::indexOf(id), kAudioUnitScope_Global, 0, values[tw3::indexOf(id)]);
        if (result != noErr) return result;
    }
    return noErr;
}

// The unit is given the address of `source`, which must therefore stay alive and in place for as
// long as the unit may pull from it.
OSStatus HostedUnit::ConnectInput(InputSource& source) {
    const AURenderCallbackStruct callback{&InputSource::Callback, &source};
    return Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

// Starts from the format the unit reports, so the rate and the sample layout are sent back
// unchanged and a refusal can only concern the channel count.
OSStatus HostedUnit::SetChannels(AudioUnitScope scope, UInt32 channels) {
    AudioStreamBasicDescription format{};
    if (OSStatus r = Get(kAudioUnitProperty_StreamFormat, scope, 0, format); r != noErr) return r;
    format.mChannelsPerFrame = channels;
    return Set(kAudioUnitProperty_StreamFormat, scope, 0, format);
}

// The input goes first. If it refuses, the output is left alone; if the output refuses, the input
// already has the new rate.
OSStatus HostedUnit::SetSampleRate(Float64 rate) {
    if (OSStatus r = Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0, rate);
        r != noErr) {
        return r;
    }
    return Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, rate);
}

OSStatus HostedUnit::RenderAt(Float64 sampleTime, UInt32 frames, HostBuffers& out) {
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime;
    // Only the sample time is declared valid; the host time and the other fields stay zero and
    // unflagged.
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    return Render(&flags, &timeStamp, 0, frames, out.List());
}

// Renders need to come through here, as RenderAt does. Calling AudioUnitRender on Instance()
// directly would count the callbacks as outside a render and leave the transport standing.
OSStatus HostedUnit::Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                            UInt32 bus, UInt32 frames, AudioBufferList* data) {
    if (mTransport != nullptr) mTransport->inRender = true;
    const OSStatus result = AudioUnitRender(mInstance, flags, timeStamp, bus, frames, data);
    if (mTransport != nullptr) {
        mTransport->inRender = false;
        // Moved on after the render, so the callbacks made during it see the position of its first
        // frame. A failed render leaves the position as it was, and the same block can be tried
        // again.
        if (result == noErr) mTransport->Advance(frames);
    }
    return result;
}

// The transport is kept by address, here and in the record's user data, so it must outlive its use
// by this unit. The record ends with its procedures in order: on a 64-bit system it has 40 bytes,
// and a size of 32 leaves out transportStateProc2. Time() goes by the offers flags and knows
// nothing of this cut, so a test that cuts the record has to set the flags to match.
OSStatus HostedUnit::SetHostCallbacks(ScriptedTransport& transport, UInt32 size) {
    const HostCallbackInfo callbacks = transport.Callbacks();
    mTransport = &transport;
    return SetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                       size);
}

// ---- the scripted transport --------------------------------------------------------------------

namespace {

// The callbacks fetch the transport through here, which is what keeps the two counters right.
ScriptedTransport& TransportOf(void* userData) {
    auto& transport = *static_cast<ScriptedTransport*>(userData);
    ++transport.calls;
    if (!transport.inRender) ++transport.callsOutsideRender;
    return transport;
}

OSStatus BeatAndTempo(void* userData, Float64* outCurrentBeat, Float64* outCurrentTempo) {
    const ScriptedTransport& t = TransportOf(userData);
    if (outCurrentBeat != nullptr) *outCurrentBeat = t.SentPosition();
    if (outCurrentTempo != nullptr) *outCurrentTempo = t.tempo;
    return noErr;
}

OSStatus MusicalTime(void* userData, UInt32* outDeltaSampleOffsetToNextBeat,
                     Float32* outTimeSig_Numerator, UInt32* outTimeSig_Denominator,
                     Float64* outCurrentMeasureDownBeat) {
    const ScriptedTransport& t = TransportOf(userData);
    if (outDeltaSampleOffsetToNextBeat != nullptr) {
        // Uses the exact position, not the rounded one, and counts beats in quarter notes whatever
        // the meter. At position 1.25, 120 quarter notes per minute and 44100 Hz, the remaining
        // 0.75 is 16537.5 samples, sent as 16538. Exactly on a beat the answer is 0, not a whole
        // beat.
        const Float64 toNext = std::ceil(t.position) - t.position;
        *outDeltaSampleOffsetToNextBeat =
            static_cast<UInt32>(toNext * 60.0 / t.tempo * t.sampleRate + 0.5);
    }
    if (outTimeSig_Numerator != nullptr) *outTimeSig_Numerator = t.numerator;
    if (outTimeSig_Denominator != nullptr) *outTimeSig_Denominator = t.denominator;
    if (outCurrentMeasureDownBeat != nullptr) *outCurrentMeasureDownBeat = t.SentDownBeat();
    return noErr;
}

OSStatus Transport(void* userData, Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                   Float64* outCycleStartBeat, Float64* outCycleEndBeat) {
    const ScriptedTransport& t = TransportOf(userData);
    if (outIsPlaying != nullptr) *outIsPlaying = t.playing;
    if (outTransportStateChanged != nullptr) *outTransportStateChanged = false;
    // Worked out from the current tempo alone, as if it had held since position 0: position 2 at
    // 120 and 44100 Hz is sample 44100. Changing the tempo in a script therefore makes this value
    // jump while the position in quarter notes runs on smoothly.
    if (outCurrentSampleInTimeLine != nullptr) {
        *outCurrentSampleInTimeLine = t.position * 60.0 / t.tempo * t.sampleRate;
    }
    if (outIsCycling != nullptr) *outIsCycling = false;
    if (outCycleStartBeat != nullptr) *outCycleStartBeat = 0.0;
    if (outCycleEndBeat != nullptr) *outCycleEndBeat = 0.0;
    return noErr;
}

OSStatus Transport2(void* userData, Boolean* outIsPlaying, Boolean* outIsRecording,
                    Boolean* outTransportStateChanged, Float64* outCurrentSampleInTimeLine,
                    Boolean* outIsCycling, Float64* outCycleStartBeat, Float64* outCycleEndBeat) {
    // Does not call TransportOf itself, since Transport below does; otherwise one request would be
    // counted twice.
    if (outIsRecording != nullptr) *outIsRecording = false;
    return Transport(userData, outIsPlaying, outTransportStateChanged, outCurrentSampleInTimeLine,
                     outIsCycling, outCycleStartBeat, outCycleEndBeat);
}

}  // namespace

// A snapshot of the offers flags: changing one later reaches the unit only through another
// SetHostCallbacks, whereas Time() follows it at once. Procedures not offered stay null.
HostCallbackInfo ScriptedTransport::Callbacks() {
    HostCallbackInfo info{};
    info.hostUserData = this;
    if (offersBeatAndTempo) info.beatAndTempoProc = &BeatAndTempo;
    if (offersMusicalTime) info.musicalTimeLocationProc = &MusicalTime;
    if (offersTransport) info.transportStateProc = &Transport;
    if (offersTransport2) info.transportStateProc2 = &Transport2;
    return info;
}

Float64 ScriptedTransport::SentPosition() const {
    if (rounding <= 0.0) return position;
    // With a rounding of 0.25, position 1.3 is sent as 1.25. The stored position stays exact, so
    // the rounding error does not build up from block to block.
    return std::round(position / rounding) * rounding;
}

Float64 ScriptedTransport::SentDownBeat() const {
    // The bar's length in quarter notes: 4 for 4/4, 3 for 6/8, 3.5 for 7/8.
    const Float64 bar = static_cast<Float64>(numerator) * 4.0 / static_cast<Float64>(denominator);
    // floor, not truncation, keeps this right before the origin: in 4/4 from 0, position 7.25
    // gives 4 and position -0.5 gives -4. The exact position decides the bar, so a host that
    // rounds to 0.5 sends position 3.9 as 4.0 while its downbeat is still 0.
    return barOrigin + std::floor((position - barOrigin) / bar) * bar;
}

tw3::HostTime ScriptedTransport::Time() const {
    tw3::HostTime time;
    // Without a transport procedure the unit cannot learn whether the host is playing, so a host
    // that at least gives its beat is expected to count as playing, whatever `playing` says; one
    // that gives neither counts as stopped.
    time.playing = offersTransport || offersTransport2 ? playing : offersBeatAndTempo;
    time.hasPosition = offersBeatAndTempo;
    time.position = offersBeatAndTempo ? SentPosition() : 0.0;
    time.hasTempo = offersBeatAndTempo;
    time.tempo = offersBeatAndTempo ? tempo : 0.0;
    time.hasMeter = offersMusicalTime;
    if (offersMusicalTime) {
        time.meterNumerator = static_cast<double>(numerator);
        time.meterDenominator = static_cast<double>(denominator);
    }
    // MusicalTime sends a downbeat even when no position is offered, but the expected record has a
    // bar start only when both are there.
    time.hasBarStart = offersMusicalTime && offersBeatAndTempo;
    time.barStart = time.hasBarStart ? SentDownBeat() : 0.0;
    return time;
}

void ScriptedTransport::Advance(UInt32 frames) {
    // At 120 quarter notes per minute and 44100 Hz, 22050 frames move it on by exactly 1. The rate
    // is the transport's own field, which SetSampleRate does not touch, so a test that changes the
    // unit's rate must set this one too.
    if (playing) position += static_cast<Float64>(frames) * tempo / 60.0 / sampleRate;
}
