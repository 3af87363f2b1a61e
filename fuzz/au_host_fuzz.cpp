// A hostile Audio Unit host. Each input is a session with one unit of the built bundle, opened
// through its Component Manager entry: property queries and changes with any ID, scope, element
// and size (real buffers of exactly the size given), class-info restores from arbitrary
// dictionaries and from arbitrary property-list bytes, parameter sets with any value, scheduled
// parameter events, resets, initialising and uninitialising, and render requests of any length
// with any buffer list, sample time and bus.
//
// Besides the sanitizers, every step checks what a host relies on: each sample of a successful
// render is finite and within -1..1; the five parameters hold exactly what the accepted calls
// put there; and a call the unit refuses changes nothing a host can see (parameters, preset
// name, stream formats, sample rate, largest slice, bypass).
#include "fuzz/common/fuzz_checks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <AudioToolbox/AudioUnit.h>
#include <CoreFoundation/CFPropertyList.h>
#include "au_host/host.h"

namespace {

using tw3::fuzz::fail;
using tw3::fuzz::require;

// Valid parameter ids run from 0 to one below this. Steps that draw an id from 0..6 also reach
// past the end, so the unit has to refuse or ignore unknown ones.
constexpr UInt32 kParameters = tw3::kParameterCount;

// Plain values, fractions beside whole numbers, both zeros, and floats with no sensible meaning as
// a setting. 2147483648 is one more than the largest int32_t, and -2147483904 is the first float
// below the smallest, so both catch an unguarded conversion to a 32-bit integer.
constexpr std::array kSpecialValues = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       0.5f,
                                       4.0f,
                                       4.9f,
                                       32.0f,
                                       33.0f,
                                       34.0f,
                                       35.0f,
                                       -1.0f,
                                       -0.5f,
                                       40.0f,
                                       240.0f,
                                       240.9f,
                                       241.0f,
                                       16.0f,
                                       17.0f,
                                       1e9f,
                                       -1e9f,
                                       std::numeric_limits<Float32>::quiet_NaN(),
                                       std::numeric_limits<Float32>::infinity(),
                                       -std::numeric_limits<Float32>::infinity(),
                                       std::numeric_limits<Float32>::max(),
                                       std::numeric_limits<Float32>::lowest(),
                                       std::numeric_limits<Float32>::denorm_min(),
                                       2147483648.0f,
                                       -2147483904.0f};

Float32 anyFloat(FuzzedDataProvider& in) { return tw3::fuzz::anyValue(in, kSpecialValues); }

// Usual rates stand beside ones no stream can have: zero, negative, not a number, infinite, or so
// small or large that a length computed from them leaves the range of an integer.
constexpr std::array kSpecialRates = {44100.0,
                                      48000.0,
                                      96000.0,
                                      192000.0,
                                      8000.0,
                                      0.0,
                                      -44100.0,
                                      1.0,
                                      1e300,
                                      std::numeric_limits<Float64>::quiet_NaN(),
                                      std::numeric_limits<Float64>::infinity(),
                                      std::numeric_limits<Float64>::denorm_min()};

const AudioUnitPropertyID kProperties[] = {kAudioUnitProperty_ClassInfo,
                                           kAudioUnitProperty_MakeConnection,
                                           kAudioUnitProperty_SampleRate,
                                           kAudioUnitProperty_ParameterList,
                                           kAudioUnitProperty_ParameterInfo,
                                           kAudioUnitProperty_StreamFormat,
                                           kAudioUnitProperty_ElementCount,
                                           kAudioUnitProperty_Latency,
                                           kAudioUnitProperty_SupportedNumChannels,
                                           kAudioUnitProperty_MaximumFramesPerSlice,
                                           kAudioUnitProperty_ParameterValueStrings,
                                           kAudioUnitProperty_TailTime,
                                           kAudioUnitProperty_BypassEffect,
                                           kAudioUnitProperty_LastRenderError,
                                           kAudioUnitProperty_SetRenderCallback,
                                           kAudioUnitProperty_InPlaceProcessing,
                                           kAudioUnitProperty_PresentPreset};

// A random 32-bit ID hardly ever names a real property, so about nine draws in ten come from the
// list and the rest try unknown IDs.
AudioUnitPropertyID anyProperty(FuzzedDataProvider& in) {
    if (in.ConsumeProbability<float>() < 0.9f) return in.PickValueInArray(kProperties);
    return in.ConsumeIntegral<AudioUnitPropertyID>();
}

// Half the draws stay within 0..4, the global, input, output, group and part scopes; the other
// half may be any number at all.
AudioUnitScope anyScope(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<AudioUnitScope>(0, 4)
                            : in.ConsumeIntegral<AudioUnitScope>();
}

// Small numbers come up in half the draws, since an arbitrary 32-bit element would almost never be
// one that exists.
AudioUnitElement anyElement(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<AudioUnitElement>(0, 6)
                            : in.ConsumeIntegral<AudioUnitElement>();
}

// Everything a host can see of the unit's state, as bytes.
std::vector<uint8_t> observableState(HostedUnit& unit) {
    std::vector<uint8_t> bytes;
    // Values are kept as raw bytes so that two snapshots compare with a plain vector comparison. A
    // NaN then equals itself and -0.0 differs from 0.0, which comparing floats would get the wrong
    // way round.
    auto append = [&bytes](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    for (AudioUnitParameterID id = 0; id < kParameters; ++id) {
        Float32 v = 0.0f;
        // The result code goes into the snapshot as well, so a parameter that stops being readable
        // counts as a change. Starting v at zero gives a failed read definite bytes.
        const OSStatus r = unit.GetParameter(id, kAudioUnitScope_Global, 0, &v);
        append(&r, sizeof r);
        append(&v, sizeof v);
    }
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        // Zeroed before the read because all its bytes are appended, even when the unit has no
        // format to give; leftovers of the stack would make equal states look different.
        AudioStreamBasicDescription format{};
        const OSStatus r = unit.Get(kAudioUnitProperty_StreamFormat, scope, 0, format);
        append(&r, sizeof r);
        append(&format, sizeof format);
        Float64 rate = 0.0;
        unit.Get(kAudioUnitProperty_SampleRate, scope, 0, rate);
        append(&rate, sizeof rate);
    }
    UInt32 value = 0;
    unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, value);
    append(&value, sizeof value);
    value = 0;
    unit.Get(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, value);
    append(&value, sizeof value);
    AUPreset preset{};
    // The number and the characters of the name are appended, not the struct itself: it holds a
    // pointer, and two reads of the same name may return different strings.
    if (unit.Get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset) == noErr) {
        append(&preset.presetNumber, sizeof preset.presetNumber);
        if (preset.presetName != nullptr) {
            // This points into the string's own storage, or is null where the string offers no
            // such view. The characters must be copied before the CFRelease below, which gives up
            // the reference the host received with the property.
            const char* name = CFStringGetCStringPtr(preset.presetName, kCFStringEncodingUTF8);
            if (name != nullptr) append(name, std::strlen(name));
            CFRelease(preset.presetName);
        }
    }
    return bytes;
}

// What the unit should hold, as bit patterns so that a NaN that was set can be checked too. While
// events are pending the values cannot be foretold, and checkParameters stays silent.
struct Expected {
    std::array<uint32_t, kParameters> bits{};
    bool eventsPending = false;  // scheduled events may still change the values
};

// Takes the unit's present values as the new expectation, for moments when the harness cannot work
// them out: at the start, after an accepted property change and after a render. Nothing is
// compared here, except that each parameter must be readable.
void resync(HostedUnit& unit, Expected& expected) {
    for (AudioUnitParameterID id = 0; id < kParameters; ++id) {
        Float32 v = 0.0f;
        require(unit.GetParameter(id, kAudioUnitScope_Global, 0, &v) == noErr,
                "a parameter of the global scope cannot be read");
        expected.bits[id] = std::bit_cast<uint32_t>(v);
    }
}

// Runs after each step, whatever the step was. Resets, queries, initialising and refused calls do
// not touch the expectation, so a parameter that moves during one of them is caught here.
void checkParameters(HostedUnit& unit, const Expected& expected) {
    if (expected.eventsPending) return;
    for (AudioUnitParameterID id = 0; id < kParameters; ++id) {
        Float32 v = 0.0f;
        unit.GetParameter(id, kAudioUnitScope_Global, 0, &v);
        require(std::bit_cast<uint32_t>(v) == expected.bits[id],
                "a parameter differs from the last value set");
    }
}

// Any property value the stand-in Core Foundation can hold, a level or two deep.
CFTypeRef anyValue(FuzzedDataProvider& in, int depth = 0) {
    switch (in.ConsumeIntegralInRange(0, depth < 2 ? 6 : 4)) {
        case 0: {
            SInt32 v = in.ConsumeBool() ? in.ConsumeIntegralInRange<SInt32>(-1, 2)
                                        : in.ConsumeIntegral<SInt32>();
            return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
        }
        case 1: {
            Float64 v = in.ConsumeFloatingPoint<Float64>();
            return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
        }
        case 2:
            return CFStringCreateWithCString(nullptr, in.ConsumeRandomLengthString(40).c_str(),
                                             kCFStringEncodingUTF8);
        // Two draws lead here, so blocks of bytes come up twice as often as any other kind. The
        // length may be 0, which makes an empty data object.
        case 3:
        case 4: {
            const std::vector<uint8_t> bytes =
                in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 96));
            return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        }
        case 5: {
            std::vector<const void*> items;
            for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
                items.push_back(anyValue(in, depth + 1));
            CFArrayRef array =
                CFArrayCreate(nullptr, items.data(), static_cast<CFIndex>(items.size()), nullptr);
            for (const void* item : items) CFRelease(item);
            return array;
        }
        default: {
            // The standard callbacks make the dictionary retain its keys and values, which is why
            // both local references are released after each insertion. A key drawn twice replaces
            // the earlier value, so the result may hold fewer entries than were drawn.
            CFMutableDictionaryRef d = CFDictionaryCreateMutable(
                nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
                CFTypeRef key = CFStringCreateWithCString(
                    nullptr, in.ConsumeRandomLengthString(12).c_str(), kCFStringEncodingUTF8);
                CFTypeRef value = anyValue(in, depth + 1);
                CFDictionarySetValue(d, key, value);
                CFRelease(key);
                CFRelease(value);
            }
            return d;
        }
    }
}

// A state to restore: the unit's own saved state with entries replaced or taken out, a tree
// made up from nothing, or whatever a property-list document of arbitrary bytes describes.
CFPropertyListRef anyClassInfo(FuzzedDataProvider& in, HostedUnit& unit) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const std::string xml = in.ConsumeRandomLengthString(512);
            CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()),
                                          static_cast<CFIndex>(xml.size()));
            // Bytes that are not a property list give null. That null is passed on to the unit as
            // the value to restore, a case it has to withstand as well.
            CFPropertyListRef tree = CFPropertyListCreateWithData(
                nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
            CFRelease(data);
            return tree;
        }
        case 1: return anyValue(in);
        default: {
            CFPropertyListRef saved = nullptr;
            // The type is asked only after a successful read, as CFGetTypeID needs an object.
            // Saving has to work in whatever state the earlier steps left the unit, so a failure
            // here is a finding and not a reason to skip the step.
            if (unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved) != noErr ||
                CFGetTypeID(saved) != CFDictionaryGetTypeID()) {
                fail("the unit's own state cannot be saved");
            }
            // The entries are edited in place, which rests on the unit handing out a mutable
            // dictionary that belongs to the caller. Were it shared with the unit, these edits
            // would alter the unit before the restore is even tried.
            auto d = static_cast<CFMutableDictionaryRef>(const_cast<void*>(saved));
            // The entries of a standard preset, and one further name. Removing them tries a
            // restore with parts missing, and replacing them tries values of the wrong type or
            // length.
            const char* keys[] = {kAUPresetVersionKey,      kAUPresetTypeKey, kAUPresetSubtypeKey,
                                  kAUPresetManufacturerKey, kAUPresetDataKey, kAUPresetNameKey,
                                  kAUPresetPartKey,         "renderQuality"};
            // No edits at all is a valid draw and restores the state just as it was saved. The
            // same key may come up again, and the later edit then decides.
            for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
                CFStringRef key = CFStringCreateWithCString(nullptr, in.PickValueInArray(keys),
                                                            kCFStringEncodingUTF8);
                if (in.ConsumeBool()) {
                    CFDictionaryRemoveValue(d, key);
                } else {
                    CFTypeRef value = anyValue(in);
                    CFDictionarySetValue(d, key, value);
                    CFRelease(value);
                }
                CFRelease(key);
            }
            return saved;
        }
    }
}

// Property values that hold pointers get real objects, as any host's would; the rest get
// arbitrary bytes of an arbitrary size.
OSStatus setAnyProperty(FuzzedDataProvider& in, HostedUnit& unit, InputSource& input) {
    const AudioUnitPropertyID id = anyProperty(in);
    const AudioUnitScope scope = anyScope(in);
    const AudioUnitElement element = anyElement(in);
    switch (id) {
        case kAudioUnitProperty_ClassInfo: {
            CFPropertyListRef state = anyClassInfo(in, unit);
            const OSStatus r = unit.Set(id, scope, element, state);
            // The host's reference ends with the call, so a unit that keeps the state has to hold
            // a reference of its own; using it later without one would be a use after free.
            if (state != nullptr) CFRelease(state);
            return r;
        }
        // The callback may be null, but its context is always the session's own source, which has
        // to stay alive for as long as the unit may pull from it.
        case kAudioUnitProperty_SetRenderCallback: {
            const AURenderCallbackStruct callback{
                in.ConsumeBool() ? &InputSource::Callback : nullptr, &input};
            return unit.Set(id, scope, element, callback);
        }
        // The source unit is null, which in the Audio Unit interface means breaking a connection.
        // Arbitrary non-null pointers are not tried, as no unit could tell them from real ones.
        case kAudioUnitProperty_MakeConnection: {
            const AudioUnitConnection connection{nullptr, in.ConsumeIntegral<UInt32>(),
                                                 in.ConsumeIntegral<UInt32>()};
            return unit.Set(id, scope, element, connection);
        }
        case kAudioUnitProperty_PresentPreset: {
            CFStringRef name =
                in.ConsumeBool()
                    ? CFStringCreateWithCString(nullptr, in.ConsumeRandomLengthString(64).c_str(),
                                                kCFStringEncodingUTF8)
                    : nullptr;
            // Any number goes with any name or none. The name is released straight after the call,
            // so a later read of the preset shows whether the unit took its own reference.
            const AUPreset preset{in.ConsumeIntegral<SInt32>(), name};
            const OSStatus r = unit.Set(id, scope, element, preset);
            if (name != nullptr) CFRelease(name);
            return r;
        }
        // Half the time the value has the right type and size, so the unit has to judge the rate
        // itself. Otherwise control leaves the switch and the property gets raw bytes like the
        // rest.
        case kAudioUnitProperty_SampleRate:
            if (in.ConsumeBool())
                return unit.Set(id, scope, element, in.PickValueInArray(kSpecialRates));
            break;
        default: break;
    }
    const std::vector<uint8_t> bytes =
        in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    // An allocation no larger than the value lets AddressSanitizer report a unit that reads even
    // one byte beyond the size it was told. With no bytes drawn, the unit gets a null pointer and
    // size 0.
    std::vector<uint8_t> data(bytes);  // exactly the size given
    return unit.SetProperty(id, scope, element, data.empty() ? nullptr : data.data(),
                            static_cast<UInt32>(data.size()));
}

void getAnyProperty(FuzzedDataProvider& in, HostedUnit& unit) {
    const AudioUnitPropertyID id = anyProperty(in);
    const AudioUnitScope scope = anyScope(in);
    const AudioUnitElement element = anyElement(in);
    // Half the queries ask only about size and writability, with either result pointer possibly
    // null, and return before any value is read.
    if (in.ConsumeBool()) {
        UInt32 size = 0;
        Boolean writable = false;
        unit.GetPropertyInfo(id, scope, element, in.ConsumeBool() ? &size : nullptr,
                             in.ConsumeBool() ? &writable : nullptr);
        return;
    }
    // Sizes on and beside those of real values: 7 is one byte short of a Float64 or a 64-bit
    // pointer, and the struct sizes fit exactly. Half the draws use these, the others any size up
    // to 600.
    const std::size_t sizes[] = {0,
                                 1,
                                 2,
                                 4,
                                 7,
                                 8,
                                 sizeof(AudioStreamBasicDescription),
                                 sizeof(AudioUnitParameterInfo),
                                 sizeof(AUPreset),
                                 512};
    const std::size_t capacity = in.ConsumeBool() ? in.PickValueInArray(sizes)
                                                  : in.ConsumeIntegralInRange<std::size_t>(0, 600);
    // The fill is not zero, so a unit that reports success without writing its object leaves a
    // wild pointer for the CFRelease below, where it shows, and not a null that would be passed
    // over.
    std::vector<uint8_t> buffer(capacity, 0x5a);
    UInt32 size = static_cast<UInt32>(capacity);
    // With a null size pointer, size keeps the capacity it was given, so the check after the call
    // still has a defined number to compare.
    const bool noSize = in.ConsumeProbability<float>() < 0.05f;
    const OSStatus r = unit.GetProperty(
        id, scope, element, buffer.empty() ? nullptr : buffer.data(), noSize ? nullptr : &size);
    // Without a buffer the call only reports the size the value needs.
    if (r != noErr || buffer.empty()) return;
    require(size <= capacity, "a property reported more bytes than the host's buffer holds");
    // Values the host owns afterwards.
    if ((id == kAudioUnitProperty_ClassInfo || id == kAudioUnitProperty_ParameterValueStrings) &&
        capacity >= sizeof(CFTypeRef)) {
        // The buffer holds plain bytes, so the reference is copied out with memcpy and not read
        // through a cast pointer. A buffer smaller than a pointer is left alone by the test above,
        // since it cannot hold a whole reference.
        CFTypeRef object = nullptr;
        std::memcpy(&object, buffer.data(), sizeof object);
        if (object != nullptr) CFRelease(object);
    }
    // The name's reference sits inside the struct and passes to the host with it. Only a buffer
    // for the whole struct is sure to contain it; without the release, each query of a named
    // preset would leak.
    if (id == kAudioUnitProperty_PresentPreset && capacity >= sizeof(AUPreset)) {
        AUPreset preset{};
        std::memcpy(&preset, buffer.data(), sizeof preset);
        if (preset.presetName != nullptr) CFRelease(preset.presetName);
    }
}

void scheduleAnyEvents(FuzzedDataProvider& in, HostedUnit& unit, Expected& expected) {
    std::vector<AudioUnitParameterEvent> events(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (AudioUnitParameterEvent& e : events) {
        // Scope and element are each left at the global ones in four draws of five, so at least 64
        // events in 100 have both right, while the others name places that may not exist.
        e.scope = in.ConsumeProbability<float>() < 0.8f ? AudioUnitScope{kAudioUnitScope_Global}
                                                        : anyScope(in);
        e.element = in.ConsumeProbability<float>() < 0.8f ? 0 : anyElement(in);
        e.parameter = in.ConsumeIntegralInRange<AudioUnitParameterID>(0, 6);
        // Immediate is 1 and ramped is 2 in the Audio Unit headers, so 0 and 3 are event types no
        // host should send.
        e.eventType = static_cast<AUParameterEventType>(in.ConsumeIntegralInRange<UInt32>(0, 3));
        // eventValues is a union, so the member filled has to match the type. Ramp offsets run
        // from -4999 to 4999, as a ramp may have begun in an earlier slice, and durations reach
        // 4999, beyond the 4200 frames of the usual longest request.
        if (e.eventType == kParameterEvent_Ramped) {
            e.eventValues.ramp = {in.ConsumeIntegral<SInt32>() % 5000,
                                  in.ConsumeIntegral<UInt32>() % 5000, anyFloat(in), anyFloat(in)};
        } else {
            e.eventValues.immediate = {in.ConsumeIntegral<UInt32>() % 5000, anyFloat(in)};
        }
    }
    // An accepted call with no events schedules nothing, so the flag is set only for a list with
    // entries. A refused call leaves it as it was.
    if (unit.ScheduleParameters(events.empty() ? nullptr : events.data(),
                                static_cast<UInt32>(events.size())) == noErr &&
        !events.empty()) {
        expected.eventsPending = true;
    }
}

// The render whose samples a request for the same time gets back.
struct Made {
    // NaN equals nothing, itself included, so the first render of a session can never pass for a
    // repeat.
    Float64 sampleTime = std::numeric_limits<Float64>::quiet_NaN();
    UInt32 frames = 0;
};

// Draws one request, makes it, brings the expectation up to date and then checks the samples. The
// reference arguments carry the session from one render to the next: the host's clock, the last
// fresh render and the expected parameters.
void renderAny(FuzzedDataProvider& in, HostedUnit& unit, const InputSource& input,
               Float64& sampleTime, Made& lastMade, Expected& expected) {
    UInt32 frames = in.ConsumeIntegralInRange<UInt32>(0, 4200);
    // About 3 requests in 100 ask for any 32-bit number of frames, far past any slice length the
    // unit is likely to allow.
    if (in.ConsumeProbability<float>() < 0.03f) frames = in.ConsumeIntegral<UInt32>();
    const UInt32 buffers =
        in.ConsumeProbability<float>() < 0.85f ? 2 : in.ConsumeIntegralInRange<UInt32>(0, 4);
    // Host-owned samples, sized exactly as the list says; a few buffers hand the unit a null.
    std::vector<std::vector<float>> samples(buffers);
    // AudioBufferList already contains one AudioBuffer, so even a list that claims none is given
    // the room of one. The bytes start at zero.
    std::vector<uint8_t> listBytes(AudioBufferListSize(buffers == 0 ? 1 : buffers));
    auto* list = reinterpret_cast<AudioBufferList*>(listBytes.data());
    list->mNumberBuffers = buffers;
    // Caps the memory for huge requests, which would otherwise take gigabytes. Beyond 8192 frames
    // the byte sizes in the list say less than the request needs, and the unit has to notice that.
    const std::size_t cap = std::min<std::size_t>(frames, 8192);
    for (UInt32 c = 0; c < buffers; ++c) {
        AudioBuffer& b = AudioBufferAt(*list, c);
        b.mNumberChannels = 1;
        const bool null = in.ConsumeProbability<float>() < 0.2f;
        const bool shortBuffer = in.ConsumeProbability<float>() < 0.05f;
        // 777 lies far outside -1..1, so a sample the unit reported as rendered but never wrote
        // fails the check below. The test for cap > 0 keeps cap - 1 from wrapping round to a huge
        // size.
        samples[c].assign(shortBuffer && cap > 0 ? cap - 1 : cap, 777.0f);
        // A null pointer asks the unit to provide the samples from memory of its own, while the
        // byte size still describes a full buffer.
        b.mData = null ? nullptr : samples[c].data();
        b.mDataByteSize = static_cast<UInt32>(samples[c].size() * sizeof(float));
    }
    AudioUnitRenderActionFlags flags = in.ConsumeBool() ? 0 : in.ConsumeIntegral<UInt32>();
    AudioTimeStamp timeStamp{};
    // In half the draws the clock moves on before it is stamped: from 0 with 512 frames, the stamp
    // is 512. A repeat straight after that stamps 512 again. An arbitrary time leaves the host's
    // clock where it was.
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: timeStamp.mSampleTime = sampleTime; break;  // repeated
        case 1: timeStamp.mSampleTime = in.ConsumeFloatingPoint<Float64>(); break;
        default:
            sampleTime += frames;
            timeStamp.mSampleTime = sampleTime;
            break;
    }
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    const UInt32 bus = in.ConsumeProbability<float>() < 0.9f ? 0 : in.ConsumeIntegral<UInt32>();
    // Read before the render because it decides how the samples are judged: as the input passed
    // through, or as the unit's own sound.
    UInt32 bypassed = 0;
    unit.Get(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, bypassed);
    const OSStatus r = unit.Render(&flags, &timeStamp, bus, frames, list);
    // A render the unit takes consumes the scheduled events; a refused one may keep them.
    if (r == noErr) expected.eventsPending = false;
    // Events may have changed the values during the render, so they are read afresh even when it
    // was refused. If a refusal left events pending, checkParameters keeps waiting.
    resync(unit, expected);
    if (r != noErr) return;
    require(list->mNumberBuffers == buffers, "the unit changed the buffer count");
    // A second request for the time last rendered, for no more frames than were made then, hands
    // back that render's samples, made (and checked) under the settings and bypass state of then.
    // A request for more frames is rendered afresh, and checked.
    const bool repeated = timeStamp.mSampleTime == lastMade.sampleTime && frames <= lastMade.frames;
    // A repeat does not replace the record. After 512 frames at one time, a request for 256 at
    // that time is a repeat, and a later one for 512 still is too; one for 1024 is fresh and
    // becomes the new record.
    if (!repeated) lastMade = {timeStamp.mSampleTime, frames};
    for (UInt32 c = 0; c < buffers; ++c) {
        // The pointer is read from the list again, since the unit may have put its own buffer
        // where the host passed null. This check applies to repeats as well; only the samples are
        // skipped for them.
        const auto* out = static_cast<const float*>(AudioBufferAt(*list, c).mData);
        require(out != nullptr, "a successful render left a buffer without samples");
        for (UInt32 i = 0; i < frames && !repeated; ++i) {
            // Every input sample has the same value, so one bit pattern serves for the whole
            // buffer. Comparing bits matters because that value may be NaN, which would never
            // equal itself as a float.
            if (bypassed != 0) {
                // A bypassed effect hands the host's own input through, whatever it holds.
                require(std::bit_cast<uint32_t>(out[i]) == std::bit_cast<uint32_t>(input.fill),
                        "a bypassed render changed the input it passes through");
            } else {
                tw3::fuzz::requirePlayable(out[i]);
            }
        }
    }
}

}  // namespace

// Every render the unit takes or refuses after pulling is announced before and after: the two
// counts stay equal, and each call carries exactly one of the two flags.
struct Announcements {
    int pre = 0;
    int post = 0;
    static OSStatus Notify(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                           UInt32, UInt32, AudioBufferList*) {
        // The context is the pointer given to AddRenderNotify, so the object registered there has
        // to stay in place while renders can happen.
        auto* self = static_cast<Announcements*>(refCon);
        const bool pre = (*flags & kAudioUnitRenderAction_PreRender) != 0;
        const bool post = (*flags & kAudioUnitRenderAction_PostRender) != 0;
        require(pre != post, "a render notification without exactly one of pre and post");
        // The conditional yields the counter itself and not a copy of it, so the increment lands
        // in the object.
        ++(pre ? self->pre : self->post);
        return noErr;
    }
    // A listener may be told anything at any time; it only has to be safe to tell.
    static void Listen(void*, AudioUnit unit, AudioUnitPropertyID, AudioUnitScope,
                       AudioUnitElement) {
        require(unit != nullptr, "a property listener told about no unit");
    }
};

// Plays one session: opens a unit, draws its starting conditions, then takes steps until the input
// or the step limit runs out. The order of the draws is the format of the input, so moving one
// changes what existing seeds do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The route comes from the input's length, so that every seed keeps its meaning: even
    // lengths open the unit through its Component Manager entry, odd ones through its factory.
    HostedUnit unit(size % 2 == 0 ? Route::entry : Route::factory);
    Announcements announcements;
    // Registered before the unit is first initialised, so the two counters cover every render of
    // the session from the first one on.
    unit.AddRenderNotify(&Announcements::Notify, &announcements);
    for (AudioUnitPropertyID id :
         {kAudioUnitProperty_StreamFormat, kAudioUnitProperty_ClassInfo,
          kAudioUnitProperty_BypassEffect, kAudioUnitProperty_MaximumFramesPerSlice}) {
        unit.AddPropertyListener(id, &Announcements::Listen, nullptr);
    }
    InputSource input;
    // Either input lies far outside the playable range. A normal render that let it into its
    // output would fail the range check, and a bypassed one has to pass it on bit for bit.
    input.fill = in.ConsumeBool() ? std::numeric_limits<float>::quiet_NaN() : 1e30f;
    if (in.ConsumeBool()) unit.ConnectInput(input);
    // Both connecting and initialising may be left out, so properties, events and renders also
    // reach a unit that is not ready for them.
    if (in.ConsumeBool()) unit.Initialize();
    Expected expected;
    resync(unit, expected);
    Float64 sampleTime = 0.0;
    Made lastMade;

    int steps = 0;
    // The limit keeps a long input from turning into a slow run, as a single step may render
    // thousands of frames.
    while (in.remaining_bytes() > 0 && steps++ < 128) {
        // Ten equal draws: reading properties and rendering have two each, the six other kinds of
        // step one each.
        const int op = in.ConsumeIntegralInRange(0, 9);
        if (op == 0 || op == 1) {
            // Calls that may be refused: refused, they must leave everything as it was.
            const std::vector<uint8_t> before = observableState(unit);
            OSStatus r = noErr;
            if (op == 0) {
                r = setAnyProperty(in, unit, input);
            } else {
                const AudioUnitParameterID id =
                    in.ConsumeIntegralInRange<AudioUnitParameterID>(0, 6);
                const AudioUnitScope scope =
                    in.ConsumeBool() ? AudioUnitScope{kAudioUnitScope_Global} : anyScope(in);
                const AudioUnitElement element = in.ConsumeBool() ? 0 : anyElement(in);
                const Float32 value = anyFloat(in);
                r = unit.SetParameter(id, scope, element, value, in.ConsumeIntegral<UInt32>());
                // Only a setting accepted at the global scope, element 0, changes what is
                // expected, and the test of id guards the array index. The exact bits are
                // recorded, so an accepted NaN or out-of-range value has to read back unchanged.
                if (r == noErr && scope == kAudioUnitScope_Global && element == 0 &&
                    id < kParameters) {
                    expected.bits[id] = std::bit_cast<uint32_t>(value);
                }
            }
            if (r != noErr) {
                require(observableState(unit) == before, "a refused call changed the unit");
            } else if (op == 0) {
                resync(unit, expected);  // an accepted state brings its own values
            }
        } else if (op == 2) {
            // The answer is ignored, as any id, scope and element may be asked for; the step is
            // there for the sanitizers and for the parameter check that follows.
            Float32 v = 0.0f;
            unit.GetParameter(in.ConsumeIntegral<AudioUnitParameterID>(), anyScope(in),
                              anyElement(in), &v);
        } else if (op == 3 || op == 4) {
            getAnyProperty(in, unit);
        } else if (op == 5) {
            scheduleAnyEvents(in, unit, expected);
        } else if (op == 6 || op == 7) {
            renderAny(in, unit, input, sampleTime, lastMade, expected);
            // The counts must agree, not grow: a request refused before the unit pulls may
            // announce nothing. A notification before without one after would leave pre one ahead.
            require(announcements.pre == announcements.post,
                    "a render announced before was not announced after");
        } else if (op == 8) {
            // Any scope and element may be reset, and the result is not looked at. The check at
            // the end of the step still requires the parameters to survive it.
            unit.Reset(anyScope(in), anyElement(in));
        } else {
            // Neither call looks at the present state, so a unit may be initialised twice or
            // uninitialised when it never was ready. Parameters must keep their values through all
            // of it.
            if (in.ConsumeBool()) {
                unit.Initialize();
            } else {
                unit.Uninitialize();
            }
        }
        checkParameters(unit, expected);
    }
    return 0;
}
