/*
 * Finds the bundle on disk, loads its binary and drives instances through component requests.
 * Registration() reads Info.plist, and the executable name found there tells BundleEntry() which
 * binary to open; both results are kept for the life of the process. A HostedUnit joins the two in
 * a record whose storage the unit fills at open, and its later requests go through Call(), which
 * packs the arguments into the block the entry point expects. HostBuffers and InputSource supply
 * the audio memory on the two sides of a render. Failures to load or open throw, while property
 * and render requests return their result codes.
 */
#include "au_host.h"

#include <dlfcn.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "au/sdk/ScopedDenormalFlush.h"

#ifndef TW3_AU_BUNDLE_DIR
#error "the build names the bundle directory"
#endif

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        // Appending by the count read keeps a short last piece exact: 5000 bytes arrive as 4096,
        // then 904, then 0, which ends the loop.
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

namespace {

// A missing key, a node of another type and an empty string all give an empty result, so the
// caller must decide whether that matters; CodeOf() rejects it.
std::string StringAt(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return {};
    // libplist hands out an allocated copy, so the text is moved into a std::string before it is
    // freed here.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string value = text == nullptr ? "" : text;
    std::free(text);
    return value;
}

// Packs the characters with the first one highest, so "aufx" becomes 0x61756678.
OSType CodeOf(const std::string& text) {
    if (text.size() != 4) throw std::runtime_error("a four-character code was expected: " + text);
    OSType code = 0;
    // The cast to UInt8 stops a negative char from being sign-extended over the bytes already
    // shifted in.
    for (char c : text) code = (code << 8) | static_cast<UInt8>(c);
    return code;
}

BundleRegistration ReadRegistration() {
    const std::string xml = ReadFile(BundleDirectory() + "/Contents/Info.plist");
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (root == nullptr) throw std::runtime_error("Info.plist is not a property list");

    BundleRegistration r;
    r.executable = StringAt(root, "CFBundleExecutable");
    r.packageType = StringAt(root, "CFBundlePackageType");
    // The nodes fetched from the tree belong to `root` and are not freed singly; what is needed
    // from them is copied into `r` before plist_free.
    plist_t components = plist_dict_get_item(root, "AudioComponents");
    plist_t first = components == nullptr ? nullptr : plist_array_get_item(components, 0);
    if (first == nullptr) throw std::runtime_error("Info.plist has no AudioComponents entry");
    r.type = StringAt(first, "type");
    r.subtype = StringAt(first, "subtype");
    r.manufacturer = StringAt(first, "manufacturer");
    r.name = StringAt(first, "name");
    r.factoryFunction = StringAt(first, "factoryFunction");
    if (plist_t version = plist_dict_get_item(first, "version")) {
        uint64_t v = 0;
        plist_get_uint_val(version, &v);
        r.version = v;
    }
    // The two zeros are the flags and the flags mask.
    r.description = {CodeOf(r.type), CodeOf(r.subtype), CodeOf(r.manufacturer), 0, 0};
    plist_free(root);
    return r;
}

}  // namespace

std::string BundleDirectory() { return TW3_AU_BUNDLE_DIR; }

// The file is read at the first call. If that throws, the static stays unset and the next call
// tries again.
const BundleRegistration& Registration() {
    static const BundleRegistration registration = ReadRegistration();
    return registration;
}

ComponentRoutine BundleEntry() {
    static const ComponentRoutine entry = [] {
        const std::string binary =
            BundleDirectory() + "/Contents/MacOS/" + Registration().executable;
        // RTLD_NOW resolves the symbols at load, so an undefined function fails here with a
        // message and not in the middle of a test. The library is not closed again, which keeps
        // the cached entry pointer valid.
        void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error(dlerror());
        void* symbol = dlsym(library, "Tockwhirl3Entry");
        if (symbol == nullptr) throw std::runtime_error("no Tockwhirl3Entry in the bundle");
        return reinterpret_cast<ComponentRoutine>(symbol);
    }();
    return entry;
}

HostBuffers::HostBuffers(UInt32 channels, UInt32 frames, float fill)
    : mSamples(channels, std::vector<float>(frames, fill)) {
    // The list has room for kMaxChannels entries, so this check must come before the loop that
    // writes them.
    if (channels > kMaxChannels) throw std::runtime_error("too many channels for a test buffer");
    List()->mNumberBuffers = channels;
    for (UInt32 c = 0; c < channels; ++c) {
        AudioBuffer& b = AudioBufferAt(*List(), c);
        b.mNumberChannels = 1;
        b.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
        // The entry points straight into the channel's vector; growing that vector through
        // Samples() could leave the pointer stale.
        b.mData = mSamples[c].data();
    }
}

// Only the pointers go: the byte sizes stay, and Channel() still returns this object's own
// samples, not a buffer the unit puts into the list.
void HostBuffers::ClearPointers() {
    for (UInt32 c = 0; c < List()->mNumberBuffers; ++c) AudioBufferAt(*List(), c).mData = nullptr;
}

// The buffers are filled even when `result` is an error, so the returned code alone tells the unit
// that the pull failed.
OSStatus InputSource::Callback(void* refCon, AudioUnitRenderActionFlags*,
                               const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                               AudioBufferList* ioData) {
    auto* self = static_cast<InputSource*>(refCon);
    ++self->calls;
    self->lastSampleTime = timeStamp->mSampleTime;
#if defined(TW3_AU_HAS_MXCSR)
    // Read inside the pull, this is the floating-point mode in force while the unit renders.
    self->mxcsrDuringPull = _mm_getcsr();
#endif
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        auto* samples = static_cast<float*>(AudioBufferAt(*ioData, c).mData);
        for (UInt32 i = 0; i < frames; ++i) samples[i] = self->fill;
    }
    return self->result;
}

// The open request carries the record's own address, through which the unit sets `storage`. A
// throw here means the destructor does not run, so a failed open is followed by no close request.
HostedUnit::HostedUnit() : mRecord{Registration().description, BundleEntry(), nullptr} {
    const ComponentResult opened = Call(kComponentOpenSelect, {Slot(Instance())});
    if (opened != noErr || mRecord.storage == nullptr) {
        throw std::runtime_error("the component did not open: " + std::to_string(opened));
    }
}

HostedUnit::~HostedUnit() {
    if (mRecord.storage != nullptr) Call(kComponentCloseSelect, {});
}

// paramSize counts the arguments only, not the instance in block[1]: SetParameter() sends five, so
// it is 40.
ComponentResult HostedUnit::Call(SInt16 selector, std::initializer_list<long> args) {
    static_assert(sizeof(long) == 8, "the request block below is the LP64 layout");
    // Header (flags, paramSize, what, padding), the instance, then the arguments in order.
    long block[2 + 8] = {};
    // Eight arguments fill the block and give a paramSize of 64, well inside its UInt8.
    if (args.size() > 8) throw std::runtime_error("too many arguments for one request");
    auto* params = reinterpret_cast<ComponentParameters*>(&block[0]);
    params->flags = 0;
    params->paramSize = static_cast<UInt8>(args.size() * sizeof(long));
    params->what = selector;
    block[1] = Slot(Instance());
    std::size_t i = 2;
    for (long a : args) block[i++] = a;
    return mRecord.entry(params, mRecord.storage);
}

OSStatus HostedUnit::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, UInt32* size, Boolean* writable) {
    return Call(kAudioUnitGetPropertyInfoSelect,
                {Slot(id), Slot(scope), Slot(element), Slot(size), Slot(writable)});
}

OSStatus HostedUnit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, void* data, UInt32* size) {
    return Call(kAudioUnitGetPropertySelect,
                {Slot(id), Slot(scope), Slot(element), Slot(data), Slot(size)});
}

OSStatus HostedUnit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, const void* data, UInt32 size) {
    return Call(kAudioUnitSetPropertySelect,
                {Slot(id), Slot(scope), Slot(element), Slot(data), Slot(size)});
}

OSStatus HostedUnit::GetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                  AudioUnitElement element, Float32* value) {
    return Call(kAudioUnitGetParameterSelect, {Slot(id), Slot(scope), Slot(element), Slot(value)});
}

// The value travels as its bit pattern in the first four bytes of its slot, 1.0f as 0x3F800000,
// and is not converted to an integer.
OSStatus HostedUnit::SetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                  AudioUnitElement element, Float32 value, UInt32 offset) {
    return Call(kAudioUnitSetParameterSelect,
                {Slot(id), Slot(scope), Slot(element), Slot(value), Slot(offset)});
}

// The odd starting value would show up in a comparison if the unit reported success without
// writing a result.
Float32 HostedUnit::Parameter(AudioUnitParameterID id) {
    Float32 value = -12345.0f;
    const OSStatus result = GetParameter(id, kAudioUnitScope_Global, 0, &value);
    if (result != noErr) throw std::runtime_error("parameter query failed");
    return value;
}

OSStatus HostedUnit::ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    return Call(kAudioUnitScheduleParametersSelect, {Slot(events), Slot(count)});
}

OSStatus HostedUnit::Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                            UInt32 bus, UInt32 frames, AudioBufferList* data) {
    return Call(kAudioUnitRenderSelect,
                {Slot(flags), Slot(timeStamp), Slot(bus), Slot(frames), Slot(data)});
}

// The unit is given the address of `source`, which must therefore stay in place for as long as the
// unit may pull from it.
OSStatus HostedUnit::ConnectInput(InputSource& source) {
    const AURenderCallbackStruct callback{&InputSource::Callback, &source};
    return Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

// Starts from the format the unit reports, so that only the channel count changes.
OSStatus HostedUnit::SetChannels(AudioUnitScope scope, UInt32 channels) {
    AudioStreamBasicDescription format{};
    if (OSStatus r = Get(kAudioUnitProperty_StreamFormat, scope, 0, format); r != noErr) return r;
    format.mChannelsPerFrame = channels;
    return Set(kAudioUnitProperty_StreamFormat, scope, 0, format);
}

// A refusal on the input bus returns before the output bus is touched.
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
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    return Render(&flags, &timeStamp, 0, frames, out.List());
}
