#include "vst3/tockwhirl3.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/output_dither.h"
#include "engine/saved_state.h"
#include "vst3/identity.h"
#include "vst3/parameter_values.h"
#include "vst3/utf16.h"

namespace tw3::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

static_assert(std::atomic<float>::is_always_lock_free, "parameter values must not take a lock");

bool isMainAudioBus(MediaType type, BusDirection dir, int32 index) {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
}

// The points of one parameter's queue in the host's order, one at a time; offsets brought into
// the block, so that a point at or past its end holds for the next block.
class QueueReader {
public:
    void start(IParamValueQueue* source, int32 blockFrames) {
        queue = source;
        count = source->getPointCount();
        index = 0;
        frames = blockFrames;
        advance();
    }
    bool pending() const { return hasPoint; }
    int32 offset() const { return pointOffset; }
    ParamValue value() const { return pointValue; }

    void advance() {
        hasPoint = false;
        while (index < count) {
            int32 sampleOffset = 0;
            ParamValue sampleValue = 0.0;
            if (queue->getPoint(index++, sampleOffset, sampleValue) != kResultOk) continue;
            pointOffset = std::clamp(sampleOffset, int32{0}, frames);
            pointValue = sampleValue;
            hasPoint = true;
            return;
        }
    }

private:
    // Set by start(); a reader that was never started is never read.
    IParamValueQueue* queue;
    int32 count;
    int32 index;
    int32 frames;
    int32 pointOffset;
    ParamValue pointValue;
    bool hasPoint;
};

// The two channels of a bus, or none where the host gives fewer or a missing buffer.
template <typename Sample>
Sample** stereoChannelsOf(AudioBusBuffers* bus) {
    if (bus == nullptr || bus->numChannels < 2) return nullptr;
    Sample** channels;
    if constexpr (sizeof(Sample) == sizeof(Sample64)) {
        channels = bus->channelBuffers64;
    } else {
        channels = bus->channelBuffers32;
    }
    if (channels == nullptr || channels[0] == nullptr || channels[1] == nullptr) return nullptr;
    return channels;
}

// The host's transport as the follow mode reads it, each field where the host's flag says it is
// filled. False for a host that tells nothing of its transport (no context, or one with no
// musical time and no play state): that host gets the free click.
bool hostTimeOf(const ProcessContext* context, HostTime& time) {
    constexpr uint32 kTransport = ProcessContext::kPlaying |
                                  ProcessContext::kProjectTimeMusicValid |
                                  ProcessContext::kTempoValid | ProcessContext::kBarPositionValid |
                                  ProcessContext::kTimeSigValid;
    if (context == nullptr || (context->state & kTransport) == 0) return false;
    const uint32 state = context->state;
    time.playing = (state & ProcessContext::kPlaying) != 0;
    time.hasPosition = (state & ProcessContext::kProjectTimeMusicValid) != 0;
    time.position = context->projectTimeMusic;
    time.hasTempo = (state & ProcessContext::kTempoValid) != 0;
    time.tempo = context->tempo;
    time.hasBarStart = (state & ProcessContext::kBarPositionValid) != 0;
    time.barStart = context->barPositionMusic;
    time.hasMeter = (state & ProcessContext::kTimeSigValid) != 0;
    time.meterNumerator = static_cast<double>(context->timeSigNumerator);
    time.meterDenominator = static_cast<double>(context->timeSigDenominator);
    return true;
}

template <typename Sample>
InputChannels<Sample> inputOf(AudioBusBuffers* bus) {
    InputChannels<Sample> input{{nullptr, nullptr}};
    if (bus == nullptr || bus->numChannels < 1) return input;
    Sample** channels;
    if constexpr (sizeof(Sample) == sizeof(Sample64)) {
        channels = bus->channelBuffers64;
    } else {
        channels = bus->channelBuffers32;
    }
    if (channels == nullptr) return input;
    for (int32 c = 0; c < 2 && c < bus->numChannels; ++c) input.channels[c] = channels[c];
    return input;
}

}  // namespace

Tockwhirl3::Tockwhirl3() {
    for (uint32_t id = 0; id < kHostParameterCount; ++id)
        values[id].store(initialValueOf(id), std::memory_order_relaxed);
    resetClockState(clock);
    activated = clock;
}

tresult PLUGIN_API Tockwhirl3::queryInterface(const TUID interfaceId, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (uidEqual(interfaceId, FUnknown::iid) || uidEqual(interfaceId, IPluginBase::iid) ||
        uidEqual(interfaceId, IComponent::iid)) {
        *obj = static_cast<IComponent*>(this);
    } else if (uidEqual(interfaceId, IAudioProcessor::iid)) {
        *obj = static_cast<IAudioProcessor*>(this);
    } else if (uidEqual(interfaceId, IProcessContextRequirements::iid)) {
        *obj = static_cast<IProcessContextRequirements*>(this);
    } else if (uidEqual(interfaceId, IEditController::iid)) {
        *obj = static_cast<IEditController*>(this);
    } else {
        *obj = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Tockwhirl3::addRef() { return ++references; }

uint32 PLUGIN_API Tockwhirl3::release() {
    const uint32 left = --references;
    if (left == 0) delete this;
    return left;
}

// A host initialises the object once as the component and once more as its controller.
tresult PLUGIN_API Tockwhirl3::initialize(FUnknown*) { return kResultOk; }

tresult PLUGIN_API Tockwhirl3::terminate() { return kResultOk; }

// The controller is this object: there is no separate controller class.
tresult PLUGIN_API Tockwhirl3::getControllerClassId(TUID) { return kResultFalse; }

tresult PLUGIN_API Tockwhirl3::setIoMode(IoMode) { return kResultOk; }

int32 PLUGIN_API Tockwhirl3::getBusCount(MediaType type, BusDirection dir) {
    return isMainAudioBus(type, dir, 0) ? 1 : 0;
}

tresult PLUGIN_API Tockwhirl3::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus) {
    if (!isMainAudioBus(type, dir, index)) return kInvalidArgument;
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = 2;
    copyUtf16(dir == kInput ? "Input" : "Output", bus.name);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultTrue;
}

tresult PLUGIN_API Tockwhirl3::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult PLUGIN_API Tockwhirl3::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
    return isMainAudioBus(type, dir, index) ? kResultTrue : kInvalidArgument;
}

// Each activation starts the click afresh, with new dither seeds.
tresult PLUGIN_API Tockwhirl3::setActive(TBool state) {
    if (state != 0) {
        resetClockState(clock);
        activated = clock;
        resetFollowClock(follow);
        bypassed = false;
    }
    return kResultOk;
}

tresult PLUGIN_API Tockwhirl3::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    // The chunk whole or nothing: a stream may deliver it in pieces, and one that fails or ends
    // before the chunk's end leaves every value as it was. After the chunk the stream may end
    // (every state saved before the switches), and what it holds of them counts.
    unsigned char bytes[kSavedStateSize] = {};
    int32 total = 0;
    while (total < kSavedStateSize) {
        int32 got = 0;
        const tresult result = state->read(bytes + total, kSavedStateSize - total, &got);
        if (got < 0 || got > kSavedStateSize - total) return kResultFalse;
        if (result != kResultOk || got == 0) break;
        total += got;
    }
    const std::optional<SavedState> loaded = readSavedState(bytes, static_cast<std::size_t>(total));
    if (!loaded) return kResultFalse;
    for (uint32_t i = 0; i < kParameterCount; ++i)
        values[i].store(loaded->clock[i], std::memory_order_relaxed);
    values[hostIdOf(SwitchId::followHost)].store(switchValue(loaded->followHost),
                                                 std::memory_order_relaxed);
    values[hostIdOf(SwitchId::bypass)].store(switchValue(loaded->bypass),
                                             std::memory_order_relaxed);
    return kResultOk;
}

tresult PLUGIN_API Tockwhirl3::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    SavedState current{};
    for (uint32_t i = 0; i < kParameterCount; ++i)
        current.clock[i] = values[i].load(std::memory_order_relaxed);
    current.followHost =
        switchIsOn(SwitchId::followHost,
                   values[hostIdOf(SwitchId::followHost)].load(std::memory_order_relaxed));
    current.bypass = switchIsOn(SwitchId::bypass,
                                values[hostIdOf(SwitchId::bypass)].load(std::memory_order_relaxed));
    unsigned char bytes[kSavedStateSize];
    writeSavedState(current, bytes);
    int32 written = 0;
    if (state->write(bytes, kSavedStateSize, &written) != kResultOk || written != kSavedStateSize)
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API Tockwhirl3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
    const bool stereoInAndOut = numIns == 1 && numOuts == 1 && inputs != nullptr &&
                                outputs != nullptr && inputs[0] == SpeakerArr::kStereo &&
                                outputs[0] == SpeakerArr::kStereo;
    return stereoInAndOut ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Tockwhirl3::getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) {
    if (!isMainAudioBus(kAudio, dir, index)) return kInvalidArgument;
    arr = SpeakerArr::kStereo;
    return kResultTrue;
}

tresult PLUGIN_API Tockwhirl3::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

uint32 PLUGIN_API Tockwhirl3::getLatencySamples() { return 0; }

tresult PLUGIN_API Tockwhirl3::setupProcessing(ProcessSetup& setup) {
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    sampleRate = setup.sampleRate;
    return kResultOk;
}

tresult PLUGIN_API Tockwhirl3::setProcessing(TBool) { return kResultOk; }

template <typename Sample>
void Tockwhirl3::renderSlice(Sample** channels, AudioBusBuffers* inputBus, int32 start,
                             int32 frames, const HostValues& slice, const HostTime* time) {
    if (switchIsOn(SwitchId::bypass, slice[hostIdOf(SwitchId::bypass)])) {
        // The input passes unchanged and the engine stands still.
        bypassed = true;
        const InputChannels<Sample> input = inputOf<Sample>(inputBus);
        for (int c = 0; c < 2; ++c) {
            Sample* out = channels[c] + start;
            const Sample* in = input.channels[c] != nullptr ? input.channels[c] + start : nullptr;
            const auto bytes = static_cast<std::size_t>(frames) * sizeof(Sample);
            if (in == nullptr) {
                std::memset(out, 0, bytes);
            } else if (in != out) {
                std::memmove(out, in, bytes);
            }
        }
        return;
    }
    if (bypassed) {
        // Out of bypass the count starts afresh, as after the activation.
        clock = activated;
        resetFollowClock(follow);
        bypassed = false;
    }
    NormalisedValues clockValues{};
    std::copy_n(slice.begin(), kParameterCount, clockValues.begin());
    const ClockSettings settings = clockSettingsFromNormalised(clockValues);
    if (time != nullptr &&
        switchIsOn(SwitchId::followHost, slice[hostIdOf(SwitchId::followHost)])) {
        if (frames <= 0) return;
        HostTime stretch = *time;
        if (start > 0) {
            stretch.hasPosition = false;
            stretch.hasBarStart = false;
        }
        renderFollowBlock(clock, follow, settings, usableSampleRate(sampleRate), stretch,
                          channels[0] + start, channels[1] + start, static_cast<uint32_t>(frames));
        return;
    }
    // Planned for an empty slice too: it keeps the tone search and the pulse tables current.
    const BlockPlan plan = planBlock(clock, settings, usableSampleRate(sampleRate));
    if (frames <= 0) return;
    renderClockBlock(clock, plan, channels[0] + start, channels[1] + start,
                     static_cast<uint32_t>(frames));
}

template <typename Sample>
void Tockwhirl3::processBlock(ProcessData& data, Sample** channels, AudioBusBuffers* inputBus) {
    const int32 frames = data.numSamples;
    // One reader per parameter with a queue in this block, marked by its bit in `changing`; only
    // those are started and walked. Clearing and walking all of them every block cost 1.5 points
    // of the front end's overhead at 64-frame blocks (bench/vst3_bench).
    std::array<QueueReader, kHostParameterCount> readers;
    uint32_t changing = 0;
    if (IParameterChanges* changes = data.inputParameterChanges; changes != nullptr) {
        const int32 queues = changes->getParameterCount();
        for (int32 i = 0; i < queues; ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr) continue;
            const std::optional<uint32_t> id = listedParameterAt(queue->getParameterId());
            // One queue per parameter; a second one for the same parameter is not the host's
            // to send.
            if (!id || (changing & (1u << *id)) != 0) continue;
            changing |= 1u << *id;
            readers[*id].start(queue, frames);
        }
    }

    HostValues current{};
    for (uint32_t i = 0; i < kHostParameterCount; ++i)
        current[i] = values[i].load(std::memory_order_relaxed);
    // Every point at or before `position` takes effect there, in each queue's order.
    const auto applyDue = [&](int32 position) {
        for (uint32_t lanes = changing; lanes != 0; lanes &= lanes - 1) {
            const auto i = static_cast<uint32_t>(std::countr_zero(lanes));
            for (QueueReader& reader = readers[i]; reader.pending() && reader.offset() <= position;
                 reader.advance()) {
                const float held = heldValueOf(i, reader.value());
                current[i] = held;
                values[i].store(held, std::memory_order_relaxed);
            }
        }
    };

    if (channels == nullptr) {
        applyDue(frames);
        return;
    }
    HostTime time;
    const HostTime* hostTime = hostTimeOf(data.processContext, time) ? &time : nullptr;
    // The block runs in slices that end where a queue's next point lies.
    int32 start = 0;
    do {
        applyDue(start);
        int32 end = frames;
        for (uint32_t lanes = changing; lanes != 0; lanes &= lanes - 1) {
            const QueueReader& reader = readers[static_cast<uint32_t>(std::countr_zero(lanes))];
            if (reader.pending()) end = std::min(end, reader.offset());
        }
        renderSlice(channels, inputBus, start, end - start, current, hostTime);
        start = end;
    } while (start < frames);
    applyDue(frames);
}

tresult PLUGIN_API Tockwhirl3::process(ProcessData& data) {
    if (data.numSamples < 0 || canProcessSampleSize(data.symbolicSampleSize) != kResultTrue)
        return kInvalidArgument;
    // The click goes to the two channels of the main output; with no such buffers (a host
    // flushing parameters) only the values change.
    AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    if (data.symbolicSampleSize == kSample64) {
        processBlock(data, stereoChannelsOf<Sample64>(out), in);
    } else {
        processBlock(data, stereoChannelsOf<Sample32>(out), in);
    }
    if (out != nullptr && out->numChannels >= 2) out->silenceFlags = 0;
    return kResultOk;
}

// The click does not follow the input: the output never ends.
uint32 PLUGIN_API Tockwhirl3::getTailSamples() { return kInfiniteTail; }

// What the follow mode reads of the host's transport.
uint32 PLUGIN_API Tockwhirl3::getProcessContextRequirements() {
    return kNeedProjectTimeMusic | kNeedBarPositionMusic | kNeedTempo | kNeedTimeSignature |
           kNeedTransportState;
}

// The component's state is this object's own: nothing to take over.
tresult PLUGIN_API Tockwhirl3::setComponentState(IBStream*) { return kResultOk; }

int32 PLUGIN_API Tockwhirl3::getParameterCount() {
    return static_cast<int32>(kListedParameterCount);
}

tresult PLUGIN_API Tockwhirl3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    const std::optional<uint32_t> id = listedIdAt(paramIndex);
    if (!id) return kInvalidArgument;
    info.id = *id;
    copyUtf16(titleOf(*id), info.title);
    copyUtf16(titleOf(*id), info.shortTitle);
    copyUtf16(hostUnitOf(*id), info.units);
    info.stepCount = hostStepCount(*id);
    info.defaultNormalizedValue = static_cast<double>(initialValueOf(*id));
    info.unitId = 0;
    info.flags = ParameterInfo::kCanAutomate;
    if (*id == hostIdOf(SwitchId::bypass)) info.flags |= ParameterInfo::kIsBypass;
    return kResultTrue;
}

tresult PLUGIN_API Tockwhirl3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    if (!parameter || string == nullptr) return kInvalidArgument;
    copyUtf16(hostTextOf(*parameter, heldValueOf(*parameter, valueNormalized)), string);
    return kResultOk;
}

tresult PLUGIN_API Tockwhirl3::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    if (!parameter || string == nullptr) return kInvalidArgument;
    char text[kUtf16TextLimit];
    if (!asciiOf(string, text)) return kResultFalse;
    const std::optional<double> value = hostValueOfText(*parameter, text);
    if (!value) return kResultFalse;
    valueNormalized = *value;
    return kResultOk;
}

ParamValue PLUGIN_API Tockwhirl3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    return parameter ? plainValueOf(*parameter, valueNormalized) : 0.0;
}

ParamValue PLUGIN_API Tockwhirl3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    return parameter ? normalisedOfPlain(*parameter, plainValue) : 0.0;
}

// What the engine plays: a restored state may hold a value that is not a number, which the host
// never sees.
ParamValue PLUGIN_API Tockwhirl3::getParamNormalized(ParamID id) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    if (!parameter) return 0.0;
    const float held = values[*parameter].load(std::memory_order_relaxed);
    if (const std::optional<ParameterId> clockParameter = parameterAt(*parameter))
        return static_cast<double>(usableNormalised(*clockParameter, held));
    return static_cast<double>(held);
}

tresult PLUGIN_API Tockwhirl3::setParamNormalized(ParamID id, ParamValue value) {
    const std::optional<uint32_t> parameter = listedParameterAt(id);
    if (!parameter) return kInvalidArgument;
    values[*parameter].store(heldValueOf(*parameter, value), std::memory_order_relaxed);
    return kResultOk;
}

// The plug-in makes no edits of its own, so it never calls the handler.
tresult PLUGIN_API Tockwhirl3::setComponentHandler(IComponentHandler*) { return kResultOk; }

IPlugView* PLUGIN_API Tockwhirl3::createView(FIDString) { return nullptr; }

}  // namespace tw3::vst3
