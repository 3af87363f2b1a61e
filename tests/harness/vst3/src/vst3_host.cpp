/*
 * Loads the built VST 3 module, drives instances of it as a host would, and computes the samples
 * to compare its output with. A Plugin takes its object from a Module's factory, start() brings it
 * to the processing state, and process() hands it the ProcessData that a StereoBlock refills for
 * each call. ScriptedTransport supplies the context for such a call, and hostTimeOf turns the same
 * context into the HostTime that ReferenceClock follows, so both sides work from one description
 * of the time. The host objects answer fixed reference counts, so their lifetime is that of the
 * C++ object, and they must outlive the plug-in's use of them.
 */
#include "vst3_harness/vst3_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/output_dither.h"
#include "test_support/built_plugin.h"

namespace tw3::vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// What each of the host's objects answers: itself as its one interface, or as FUnknown.
template <class Interface>
tresult handOut(Interface* self, const TUID asked, void** obj) {
    // Callers cast `this` to the interface before the call, because the pointer goes out as a
    // void* and the receiver will read it as exactly that interface.
    if (obj == nullptr) return kInvalidArgument;
    if (uidEqual(asked, Interface::iid) || uidEqual(asked, FUnknown::iid)) {
        *obj = self;
        // No reference is counted here: addRef and release of these objects do nothing but answer
        // 1.
        return kResultOk;
    }
    *obj = nullptr;
    // The out pointer is nulled on this path, so a plug-in that looks at the pointer rather than
    // the result sees no object.
    return kNoInterface;
}

}  // namespace

std::string bundlePath() {
    return tw3::test::builtPluginPath(TW3_VST3_BUNDLE_PATH, TW3_VST3_BUNDLE_PATH_ENV);
}

std::string bundleArchitecture() {
#if defined(_WIN32)
    // The folder follows the architecture the harness itself is built for, since a process can
    // only load a module of its own kind.
    return sizeof(void*) == 8 ? "x86_64-win" : "x86-win";
#elif defined(__x86_64__)
    return "x86_64-linux";
#elif defined(__i386__)
    return "i386-linux";
#elif defined(__aarch64__)
    return "aarch64-linux";
#else
#error "no bundle folder known for this architecture"
#endif
}

// On 64-bit Intel Linux the bundle "/b/T.vst3" gives
// "/b/T.vst3/Contents/x86_64-linux/Tockwhirl3.so".
std::string moduleFileOf(const std::string& bundle) {
#if defined(_WIN32)
    const char* suffix = ".vst3";
#else
    const char* suffix = ".so";
#endif
    return bundle + "/Contents/" + bundleArchitecture() + "/Tockwhirl3" + suffix;
}

// The library member opens the file before this body runs. Each failure leaves factoryEntry null,
// which is what isOpen() tests, and puts the reason in `problem`.
Module::Module(const std::string& bundle) : library(moduleFileOf(bundle)) {
    const std::string file = moduleFileOf(bundle);
    if (!library.isOpen()) {
        problem = library.loadError();
        return;
    }
#if defined(_WIN32)
    // InitDll is optional: a module without it is accepted, and only one that exports it and
    // answers false is refused.
    if (const auto init = library.function<InitModuleFunc>("InitDll"); init != nullptr && !init()) {
        problem = file + ": InitDll refused";
        return;
    }
#else
    // Both entry points are demanded on this platform before either is called, so the destructor
    // can call ModuleExit without testing for null.
    const auto entry = library.function<ModuleEntryFunc>("ModuleEntry");
    if (entry == nullptr || symbol("ModuleExit") == nullptr) {
        problem = file + " lacks ModuleEntry or ModuleExit";
        return;
    }
    // The module receives the native library handle and must be entered before its factory is
    // asked for.
    if (!entry(library.nativeHandle())) {
        problem = file + ": ModuleEntry refused";
        return;
    }
#endif
    factoryEntry = library.function<GetFactoryProc>("GetPluginFactory");
    if (factoryEntry == nullptr) problem = file + " exports no GetPluginFactory";
}

Module::~Module() {
    // The module is left before the library closes (the member goes after this body).
    if (factoryEntry == nullptr) return;
#if defined(_WIN32)
    if (const auto exit = library.function<ExitModuleFunc>("ExitDll"); exit != nullptr) exit();
#else
    library.function<ModuleExitFunc>("ModuleExit")();
#endif
}

void* Module::symbol(const char* name) const { return library.symbol(name); }

// Null when the module is not open. Otherwise each call passes on a reference that the caller has
// to release.
IPluginFactory* Module::factory() const {
    return factoryEntry != nullptr ? factoryEntry() : nullptr;
}

const Module& builtModule() {
    // A local static is built on the first call and destroyed at process exit, where the module is
    // left and closed. Instances made from it must be released before that.
    static const Module module(bundlePath());
    if (!module.isOpen()) {
        std::fprintf(stderr, "cannot open the VST 3 module: %s\n", module.error().c_str());
        std::abort();
    }
    return module;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID interfaceId, void** obj) {
    return handOut(static_cast<IHostApplication*>(this), interfaceId, obj);
}

tresult PLUGIN_API HostApplication::getName(String128 name) {
    const std::u16string text = u"tw3 test host";
    // All 128 units are cleared first, so the 13 characters copied next are followed by a
    // terminator whatever the buffer held.
    std::fill(name, name + 128, char16{0});
    std::copy(text.begin(), text.end(), name);
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID, TUID, void** obj) {
    if (obj != nullptr) *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID interfaceId, void** obj) {
    return handOut(static_cast<IComponentHandler*>(this), interfaceId, obj);
}

ComponentHandler& componentHandler() {
    static ComponentHandler handler;
    return handler;
}

HostApplication& hostApplication() {
    static HostApplication host;
    return host;
}

MemoryStream::MemoryStream(std::vector<unsigned char> bytes, Behaviour how)
    : content(std::move(bytes)), behaviour(how) {}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID interfaceId, void** obj) {
    return handOut(static_cast<IBStream*>(this), interfaceId, obj);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    // Counted before any test, so readCalls() includes reads that fail or are refused.
    ++reads;
    if (numBytesRead != nullptr) *numBytesRead = 0;
    if (behaviour.failReads) return kResultFalse;
    if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
    // Negative when a seek has gone past the end; the outer max below then makes the read deliver
    // nothing.
    const int64 left = static_cast<int64>(content.size()) - at;
    // The smallest of the request, the bytes left and the per-read limit wins: with 10 bytes of
    // content, position 8, a request of 4 and a limit of 3, two bytes are delivered. At the end of
    // the stream the result is still kResultOk, with a count of 0.
    const auto n = static_cast<int32>(
        std::max<int64>(0, std::min<int64>({numBytes, left, behaviour.bytesPerRead})));
    if (n > 0) std::memcpy(buffer, content.data() + at, static_cast<std::size_t>(n));
    at += n;
    // Only the reported count is overstated. The buffer and the position follow the n bytes really
    // copied.
    if (numBytesRead != nullptr) *numBytesRead = behaviour.overstateReads ? numBytes + 1 : n;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten != nullptr) *numBytesWritten = 0;
    if (behaviour.failWrites) return kResultFalse;
    if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
    // Writing in the middle replaces bytes and keeps the tail; writing after a seek past the end
    // fills the gap with zeros, because resize adds zero bytes.
    const auto end = static_cast<std::size_t>(at) + static_cast<std::size_t>(numBytes);
    if (content.size() < end) content.resize(end);
    std::memcpy(content.data() + at, buffer, static_cast<std::size_t>(numBytes));
    at += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = behaviour.understateWrites ? numBytes - 1 : numBytes;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    int64 base = 0;
    if (mode == kIBSeekCur) base = at;
    if (mode == kIBSeekEnd) base = static_cast<int64>(content.size());
    // The range test relies on the three modes being consecutive, from set through current to end.
    // A target before the start is refused with the position unchanged, while one past the end is
    // allowed. With 10 bytes, -4 from the end gives 6.
    if (mode < kIBSeekSet || mode > kIBSeekEnd || base + pos < 0) return kInvalidArgument;
    at = base + pos;
    if (result != nullptr) *result = at;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) {
    if (pos == nullptr) return kInvalidArgument;
    *pos = at;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID interfaceId, void** obj) {
    return handOut(static_cast<IParamValueQueue*>(this), interfaceId, obj);
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= count) return kInvalidArgument;
    sampleOffset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    // A full queue refuses the point and leaves `index` unwritten. Points are neither sorted nor
    // merged, so two at the same offset both stay, in the order they came.
    if (count == kCapacity) return kOutOfMemory;
    points[static_cast<std::size_t>(count)] = {sampleOffset, value};
    index = count++;
    return kResultOk;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID interfaceId, void** obj) {
    return handOut(static_cast<IParameterChanges*>(this), interfaceId, obj);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= count) return nullptr;
    return &queues[static_cast<std::size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    // The first queue with this id is taken, so after addQueue has made a duplicate, further
    // points still go to the earlier one.
    for (int32 i = 0; i < count; ++i) {
        if (queues[static_cast<std::size_t>(i)].getParameterId() == id) {
            index = i;
            return &queues[static_cast<std::size_t>(i)];
        }
    }
    ParamValueQueue* queue = addQueue(id);
    // `index` is written only on success; when all 16 queues are in use the caller gets null.
    if (queue != nullptr) index = count - 1;
    return queue;
}

ParamValueQueue* ParameterChanges::addQueue(ParamID id) {
    if (count == kCapacity) return nullptr;
    ParamValueQueue& queue = queues[static_cast<std::size_t>(count++)];
    // clear() only sets the number of queues to 0, so a reused slot still holds its old id and
    // points until this reset.
    queue.reset(id);
    return &queue;
}

bool ParameterChanges::add(ParamID id, int32 offset, ParamValue value) {
    // Serves twice: first it receives the queue's index, then the point's. Neither is needed here.
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(offset, value, index) == kResultOk;
}

template <typename Sample>
StereoBlock<Sample>::StereoBlock(int32 maxFrames) {
    // At least one frame is allocated, so the channel pointers are not null even for a block made
    // for zero frames.
    const auto size = static_cast<std::size_t>(std::max(maxFrames, int32{1}));
    for (std::size_t c = 0; c < 2; ++c) {
        // A loud signal on the input, which the output must never show.
        in[c].assign(size, static_cast<Sample>(c == 0 ? 0.75 : -0.5));
        out[c].assign(size, Sample{0});
        // These pointers lead into the object's own vectors, and the bus records into its own
        // pointer arrays. A copy would still point at the original, which is why copying is
        // deleted.
        inChannels[c] = in[c].data();
        outChannels[c] = out[c].data();
    }
    inputs.numChannels = 2;
    outputs.numChannels = 2;
    // The bus record keeps the 32-bit and 64-bit channel pointers in a union, so only the one
    // matching the sample type is set.
    if constexpr (sizeof(Sample) == sizeof(float)) {
        inputs.channelBuffers32 = inChannels.data();
        outputs.channelBuffers32 = outChannels.data();
    } else {
        inputs.channelBuffers64 = inChannels.data();
        outputs.channelBuffers64 = outChannels.data();
    }
}

template <typename Sample>
ProcessData& StereoBlock<Sample>::data(int32 frames, IParameterChanges* changes,
                                       ProcessContext* context) {
    // Whatever the plug-in reported in the last call, parameter changes and silence flags, is
    // dropped. The output samples are not cleared and keep their last values until the plug-in
    // writes them.
    outputChanges.clear();
    outputs.silenceFlags = 0;
    processData = ProcessData{};
    processData.processMode = kRealtime;
    processData.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
    // `frames` is passed on unchecked and must not exceed the maxFrames the block was built with.
    processData.numSamples = frames;
    processData.numInputs = 1;
    processData.numOutputs = 1;
    processData.inputs = &inputs;
    processData.outputs = &outputs;
    processData.inputParameterChanges = changes;
    processData.outputParameterChanges = &outputChanges;
    processData.processContext = context;
    return processData;
}

// The template bodies are in this source file, so only the sample types instantiated here can be
// linked by other files.
template class StereoBlock<float>;
template class StereoBlock<double>;

// Makes the factory's first class. A step that fails leaves the pointers it would have set null,
// and valid() then answers false; start() and process() use them without testing, so callers check
// valid() first.
Plugin::Plugin(const Module& module) {
    IPluginFactory* factory = module.factory();
    if (factory == nullptr) return;
    PClassInfo info{};
    if (factory->getClassInfo(0, &info) != kResultOk) return;
    void* object = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid, &object) != kResultOk) return;
    component = static_cast<IComponent*>(object);
    // The processor and the controller are asked from the component itself, so one object serves
    // all three interfaces. Each answer carries its own reference, released in the destructor.
    if (component->queryInterface(IAudioProcessor::iid, &object) == kResultOk)
        processor = static_cast<IAudioProcessor*>(object);
    if (component->queryInterface(IEditController::iid, &object) == kResultOk)
        controller = static_cast<IEditController*>(object);
    factory->release();
}

Plugin::~Plugin() {
    // The shutdown steps call through all three pointers, so they must come before the releases.
    if (started) stop();
    if (controller != nullptr) controller->release();
    if (processor != nullptr) processor->release();
    if (component != nullptr) component->release();
}

// `sampleSize` must match the sample type of the blocks later given to process(), kSample32 for
// float and kSample64 for double.
void Plugin::start(double sampleRate, int32 maxBlock, int32 sampleSize) {
    component->initialize(&hostApplication());
    controller->initialize(&hostApplication());
    controller->setComponentHandler(&componentHandler());
    MemoryStream sync;
    component->getState(&sync);
    // getState leaves the position behind its last byte; without going back to 0 the controller
    // would find an empty rest.
    sync.seek(0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState(&sync);
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    // The set-up and the arrangement belong before setActive(1): VST 3 allows them only while the
    // component is inactive.
    processor->setupProcessing(setup);
    component->activateBus(kAudio, kInput, 0, 1);
    component->activateBus(kAudio, kOutput, 0, 1);
    SpeakerArrangement stereoIn = SpeakerArr::kStereo, stereoOut = SpeakerArr::kStereo;
    processor->setBusArrangements(&stereoIn, 1, &stereoOut, 1);
    component->setActive(1);
    processor->setProcessing(1);
    started = true;
}

// Undoes start() from the inside out, and clears `started` so that the destructor does not
// terminate a second time.
void Plugin::stop() {
    processor->setProcessing(0);
    component->setActive(0);
    controller->setComponentHandler(nullptr);
    controller->terminate();
    component->terminate();
    started = false;
}

template <typename Sample>
tresult Plugin::process(StereoBlock<Sample>& block, int32 frames, IParameterChanges* changes,
                        ProcessContext* context) {
    return processor->process(block.data(frames, changes, context));
}

template tresult Plugin::process(StereoBlock<float>&, int32, IParameterChanges*, ProcessContext*);
template tresult Plugin::process(StereoBlock<double>&, int32, IParameterChanges*, ProcessContext*);

std::vector<unsigned char> Plugin::state() const {
    MemoryStream stream;
    // A failed getState gives an empty vector, even if some bytes had been written.
    if (component->getState(&stream) != kResultOk) return {};
    return stream.bytes();
}

ReferenceClock::ReferenceClock(double sampleRate)
    : current(normalisedInitials()), rate(sampleRate) {
    resetClockState(state);
}

// The parameter values in `current` survive a reset; only the engine's and the follower's states
// begin again.
void ReferenceClock::reset() {
    resetClockState(state);
    resetFollowClock(follow);
}

void ReferenceClock::take(const Change& change) {
    const std::optional<ParameterId> id = parameterAt(change.id);
    // A change with an id that names no parameter is ignored.
    if (!id) return;
    const auto initial = static_cast<double>(declarationOf(*id).normalisedInitial);
    // The value is held to 0..1, with the parameter's declared initial as the fallback, and stored
    // as a float.
    current[indexOf(*id)] = static_cast<float>(clampWithFallback(change.value, initial, 0.0, 1.0));
}

template <typename Sample>
void ReferenceClock::render(Sample* left, Sample* right, int32 frames,
                            const std::vector<Change>& changes) {
    const auto offsetOf = [frames](const Change& change) {
        // Offsets outside the block are pulled to its edges: a negative one acts at frame 0, one
        // beyond the block at its end. `frames` must not be negative.
        return std::clamp(change.offset, int32{0}, frames);
    };
    std::size_t next = 0;
    int32 start = 0;
    // With 512 frames and changes at 0, 100 and 512, the first is taken at once, 0 to 100 is
    // rendered, the second is taken, 100 to 512 is rendered, and the third is taken after the
    // loop. The body runs once even for zero frames, so such a block still takes its changes and
    // makes a plan.
    do {
        for (; next < changes.size() && offsetOf(changes[next]) <= start; ++next)
            take(changes[next]);
        const int32 end = next < changes.size() ? offsetOf(changes[next]) : frames;
        // Planned anew for each stretch, since the changes just taken may have altered the
        // settings.
        const BlockPlan plan =
            planBlock(state, clockSettingsFromNormalised(current), usableSampleRate(rate));
        if (end > start) {
            renderClockBlock(state, plan, left + start, right + start,
                             static_cast<uint32_t>(end - start));
        }
        start = end;
    } while (start < frames);
    // Changes at the block's end hold for the next one.
    for (; next < changes.size(); ++next) take(changes[next]);
}

template void ReferenceClock::render(float*, float*, int32, const std::vector<Change>&);
template void ReferenceClock::render(double*, double*, int32, const std::vector<Change>&);

template <typename Sample>
void ReferenceClock::renderFollowing(Sample* left, Sample* right, int32 frames,
                                     const HostTime& time) {
    // Takes no changes itself: the values are those left by earlier render() calls, or the initial
    // ones.
    if (frames <= 0) return;
    renderFollowBlock(state, follow, clockSettingsFromNormalised(current), usableSampleRate(rate),
                      time, left, right, static_cast<uint32_t>(frames));
}

template void ReferenceClock::renderFollowing(float*, float*, int32, const HostTime&);
template void ReferenceClock::renderFollowing(double*, double*, int32, const HostTime&);

ScriptedTransport::ScriptedTransport(const Script& script) : settings(script) {}

void ScriptedTransport::locate(double quarterNotes) {
    origin = quarterNotes;
    stretchFrames = 0;
    // The sample position is worked out as if the current tempo had held from the start: 4 quarter
    // notes at 120 and 48000 Hz give 96000.
    timeline = static_cast<int64>(
        std::llround(quarterNotes * 60.0 * settings.sampleRate / settings.tempo));
}

void ScriptedTransport::setTempo(double tempo) {
    // Must be read before the tempo is replaced, or the frames already played would be counted at
    // the new one: 48000 frames at 48000 Hz are 2 quarter notes at 120 but 1 at 60. The sample
    // position runs on untouched.
    origin = position();
    stretchFrames = 0;
    settings.tempo = tempo;
}

double ScriptedTransport::position() const {
    // Computed from the whole frame count of the stretch rather than summed block by block, so
    // rounding errors do not pile up and the block sizes do not matter.
    return origin +
           static_cast<double>(stretchFrames) * settings.tempo / (60.0 * settings.sampleRate);
}

double ScriptedTransport::barLength() const {
    // A 6/8 bar is 6 * 4 / 8 = 3 quarter notes.
    return settings.numerator * 4.0 / settings.denominator;
}

ProcessContext* ScriptedTransport::next(int32 frames) {
    const double exact = position();
    double sent = exact;
    if (settings.ticksPerBeat > 0.0) {
        // Ticks divide the meter's beat, not the quarter note: 1920 per beat in x/8 make 3840 per
        // quarter. Flooring means the position sent is never later than the exact one, apart from
        // floating-point rounding.
        const double ticksPerQuarter = settings.ticksPerBeat * settings.denominator / 4.0;
        sent = std::floor(exact * ticksPerQuarter) / ticksPerQuarter;
    }
    context = ProcessContext{};
    context.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid |
                    ProcessContext::kTimeSigValid | ProcessContext::kContTimeValid |
                    ProcessContext::kSystemTimeValid;
    if (playing) context.state |= ProcessContext::kPlaying;
    context.sampleRate = settings.sampleRate;
    context.projectTimeSamples = timeline;
    context.projectTimeMusic = sent;
    context.tempo = settings.tempo;
    context.timeSigNumerator = settings.numerator;
    context.timeSigDenominator = settings.denominator;
    // Taken from the exact position, not the rounded one, so a position floored to just before a
    // bar line is still sent with the new bar's start.
    const double bars = std::floor(exact / barLength());
    switch (settings.barPosition) {
        case BarPosition::exact:
            context.state |= ProcessContext::kBarPositionValid;
            context.barPositionMusic = bars * barLength();
            break;
        case BarPosition::none: break;
        case BarPosition::barNumberTimesFour:
            context.state |= ProcessContext::kBarPositionValid;
            // At 5 quarter notes in 4/4, one whole bar has passed, so this sends 8 where the exact
            // start is 4. The factor stays 4 in every meter: in 3/4 the same position sends 8
            // where the exact start is 3.
            context.barPositionMusic = (bars + 1.0) * 4.0;
            break;
    }
    // Moved on only after the context is filled, so the block is described by its first frame.
    // While stopped, successive calls send the same position.
    if (playing) {
        stretchFrames += frames;
        timeline += frames;
    }
    // The same record is refilled by the next call, so the pointer serves for one block at a time.
    return &context;
}

// The values are copied whether or not the context marks them valid; the has... flags say which of
// them count.
HostTime hostTimeOf(const ProcessContext& context) {
    HostTime time;
    time.playing = (context.state & ProcessContext::kPlaying) != 0;
    time.hasPosition = (context.state & ProcessContext::kProjectTimeMusicValid) != 0;
    time.position = context.projectTimeMusic;
    time.hasTempo = (context.state & ProcessContext::kTempoValid) != 0;
    time.tempo = context.tempo;
    time.hasBarStart = (context.state & ProcessContext::kBarPositionValid) != 0;
    time.barStart = context.barPositionMusic;
    time.hasMeter = (context.state & ProcessContext::kTimeSigValid) != 0;
    time.meterNumerator = context.timeSigNumerator;
    time.meterDenominator = context.timeSigDenominator;
    return time;
}

std::string narrow(const char16* text) {
    std::string result;
    // Stops at 128 units because a full String128 may have no terminator. Each unit outside ASCII
    // becomes one '?', so a surrogate pair gives two.
    for (std::size_t i = 0; i < 128 && text[i] != 0; ++i)
        result += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return result;
}

std::u16string widen(const std::string& text) {
    std::u16string result;
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is signed,
    // instead of sign-extending it to 0xFFE9. Bytes map one to one and UTF-8 is not decoded.
    for (const char c : text) result += static_cast<char16>(static_cast<unsigned char>(c));
    return result;
}

}  // namespace tw3::vst3host
