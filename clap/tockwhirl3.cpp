#include "clap/tockwhirl3.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "clap/descriptor.h"
#include "clap/identity.h"
#include "clap/transport.h"
#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/output_dither.h"
#include "engine/saved_state.h"

namespace tw3::clap {
namespace {

static_assert(std::atomic<float>::is_always_lock_free, "parameter values must not take a lock");

constexpr uint32_t kBypass = hostIdOf(SwitchId::bypass);
constexpr uint32_t kFollowHost = hostIdOf(SwitchId::followHost);

// The two channels of a port's 32-bit buffer, or none.
struct Channels {
    float* left = nullptr;
    float* right = nullptr;
    explicit operator bool() const { return left != nullptr && right != nullptr; }
};

Channels stereoOf(const clap_audio_buffer_t* buffers, uint32_t count) {
    if (buffers == nullptr || count == 0) return {};
    const clap_audio_buffer_t& port = buffers[0];
    if (port.channel_count < 2 || port.data32 == nullptr) return {};
    return {port.data32[0], port.data32[1]};
}

NormalisedValues clockValuesOf(const HeldValues& held) {
    NormalisedValues clock{};
    std::copy_n(held.begin(), kParameterCount, clock.begin());
    return clock;
}

Tockwhirl3* self(const clap_plugin_t* plugin) { return Tockwhirl3::of(plugin); }

// The plug-in's functions as the host calls them; none lets an exception out.
bool CLAP_ABI pluginInit(const clap_plugin_t* p) noexcept {
    Tockwhirl3* t = self(p);
    return t != nullptr && t->init();
}
void CLAP_ABI pluginDestroy(const clap_plugin_t* p) noexcept {
    if (Tockwhirl3* t = self(p)) t->destroy();
}
bool CLAP_ABI pluginActivate(const clap_plugin_t* p, double rate, uint32_t minFrames,
                             uint32_t maxFrames) noexcept {
    Tockwhirl3* t = self(p);
    return t != nullptr && t->activate(rate, minFrames, maxFrames);
}
void CLAP_ABI pluginDeactivate(const clap_plugin_t* p) noexcept {
    if (Tockwhirl3* t = self(p)) t->deactivate();
}
bool CLAP_ABI pluginStartProcessing(const clap_plugin_t* p) noexcept {
    Tockwhirl3* t = self(p);
    return t != nullptr && t->startProcessing();
}
void CLAP_ABI pluginStopProcessing(const clap_plugin_t* p) noexcept {
    if (Tockwhirl3* t = self(p)) t->stopProcessing();
}
void CLAP_ABI pluginReset(const clap_plugin_t* p) noexcept {
    if (Tockwhirl3* t = self(p)) t->reset();
}
clap_process_status CLAP_ABI pluginProcess(const clap_plugin_t* p,
                                           const clap_process_t* block) noexcept {
    Tockwhirl3* t = self(p);
    if (t == nullptr || block == nullptr) return CLAP_PROCESS_ERROR;
    return t->process(*block);
}
const void* CLAP_ABI pluginExtension(const clap_plugin_t* p, const char* id) noexcept;
void CLAP_ABI pluginOnMainThread(const clap_plugin_t*) noexcept {}

uint32_t CLAP_ABI portCount(const clap_plugin_t*, bool) noexcept { return 1; }
bool CLAP_ABI portInfo(const clap_plugin_t*, uint32_t index, bool isInput,
                       clap_audio_port_info_t* info) noexcept {
    if (index != 0 || info == nullptr) return false;
    *info = clap_audio_port_info_t{};
    info->id = 0;
    std::strcpy(info->name, isInput ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // The input is read only under Bypass, frame by frame before the output's frame is written.
    info->in_place_pair = 0;
    return true;
}
constexpr clap_plugin_audio_ports_t kAudioPorts = {portCount, portInfo};

uint32_t CLAP_ABI paramCount(const clap_plugin_t*) noexcept { return kHostParameterCount; }
bool CLAP_ABI paramInfo(const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) noexcept {
    const Tockwhirl3* t = self(p);
    return t != nullptr && t->paramInfo(index, info);
}
bool CLAP_ABI paramValue(const clap_plugin_t* p, clap_id id, double* value) noexcept {
    const Tockwhirl3* t = self(p);
    return t != nullptr && t->paramValue(id, value);
}
bool CLAP_ABI paramText(const clap_plugin_t*, clap_id id, double value, char* out,
                        uint32_t capacity) noexcept {
    const std::optional<uint32_t> parameter = parameterOf(id);
    if (!parameter || out == nullptr || capacity == 0) return false;
    try {
        const std::string text = textOfPlain(*parameter, value);
        // A text cut short would name another value: all of it, or nothing.
        if (text.size() >= capacity) {
            out[0] = '\0';
            return false;
        }
        std::memcpy(out, text.c_str(), text.size() + 1);
        return true;
    } catch (...) {
        out[0] = '\0';
        return false;
    }
}
bool CLAP_ABI paramOfText(const clap_plugin_t*, clap_id id, const char* text,
                          double* value) noexcept {
    const std::optional<uint32_t> parameter = parameterOf(id);
    if (!parameter || text == nullptr || value == nullptr) return false;
    try {
        const std::optional<double> plain = plainOfText(*parameter, text);
        if (!plain) return false;
        *value = *plain;
        return true;
    } catch (...) {
        return false;
    }
}
void CLAP_ABI paramFlush(const clap_plugin_t* p, const clap_input_events_t* in,
                         const clap_output_events_t*) noexcept {
    if (Tockwhirl3* t = self(p)) t->flush(in);
}
constexpr clap_plugin_params_t kParams = {paramCount, paramInfo,   paramValue,
                                          paramText,  paramOfText, paramFlush};

bool CLAP_ABI stateSave(const clap_plugin_t* p, const clap_ostream_t* stream) noexcept {
    Tockwhirl3* t = self(p);
    return t != nullptr && stream != nullptr && stream->write != nullptr && t->save(*stream);
}
bool CLAP_ABI stateLoad(const clap_plugin_t* p, const clap_istream_t* stream) noexcept {
    Tockwhirl3* t = self(p);
    return t != nullptr && stream != nullptr && stream->read != nullptr && t->load(*stream);
}
constexpr clap_plugin_state_t kState = {stateSave, stateLoad};

// The click adds no delay.
uint32_t CLAP_ABI latency(const clap_plugin_t*) noexcept { return 0; }
constexpr clap_plugin_latency_t kLatency = {latency};

const void* CLAP_ABI pluginExtension(const clap_plugin_t*, const char* id) noexcept {
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
    return nullptr;
}

}  // namespace

Tockwhirl3::Tockwhirl3(const clap_host_t* owner) : host(owner) {
    clapPlugin = clap_plugin_t{&kDescriptor,
                               this,
                               pluginInit,
                               pluginDestroy,
                               pluginActivate,
                               pluginDeactivate,
                               pluginStartProcessing,
                               pluginStopProcessing,
                               pluginReset,
                               pluginProcess,
                               pluginExtension,
                               pluginOnMainThread};
    const HeldValues initial = initialHeldValues();
    for (uint32_t i = 0; i < kHostParameterCount; ++i)
        values[i].store(initial[i], std::memory_order_relaxed);
    resetClockState(clock);
    restart = clock;
}

Tockwhirl3* Tockwhirl3::of(const clap_plugin_t* plugin) {
    if (plugin == nullptr || plugin->plugin_data == nullptr) return nullptr;
    auto* instance = static_cast<Tockwhirl3*>(plugin->plugin_data);
    return &instance->clapPlugin == plugin ? instance : nullptr;
}

// The host's extensions may be asked for from here on; every one of them may be missing.
bool Tockwhirl3::init() {
    if (host->get_extension != nullptr) {
        threadCheck = static_cast<const clap_host_thread_check_t*>(
            host->get_extension(host, CLAP_EXT_THREAD_CHECK));
        log = static_cast<const clap_host_log_t*>(host->get_extension(host, CLAP_EXT_LOG));
    }
    expectMainThread("init");
    return true;
}

void Tockwhirl3::expectMainThread(const char* call) {
    if (warnedOfThread || threadCheck == nullptr || threadCheck->is_main_thread == nullptr ||
        threadCheck->is_main_thread(host)) {
        return;
    }
    warnedOfThread = true;
    if (log == nullptr || log->log == nullptr) return;
    const std::string message =
        std::string(kPluginName) + ": " + call + " was called off the main thread";
    log->log(host, CLAP_LOG_HOST_MISBEHAVING, message.c_str());
}

// A host that destroys an active instance has deactivated it in effect.
void Tockwhirl3::destroy() {
    if (active) deactivate();
    delete this;
}

// Each activation starts the click afresh, with new dither seeds.
bool Tockwhirl3::activate(double rate, uint32_t, uint32_t) {
    expectMainThread("activate");
    if (active) return false;
    sampleRate = rate;
    resetClockState(clock);
    restart = clock;
    resetFollowClock(follow);
    bypassed = false;
    active = true;
    return true;
}

// Also the end of processing: Qtractor deactivates without stopping first.
void Tockwhirl3::deactivate() {
    expectMainThread("deactivate");
    active = false;
}

bool Tockwhirl3::startProcessing() { return active; }

void Tockwhirl3::stopProcessing() {}

// The click starts again as the activation started it: the reset draws nothing, so it takes no
// lock.
void Tockwhirl3::reset() {
    restartClock();
    bypassed = false;
}

void Tockwhirl3::restartClock() {
    clock = restart;
    resetFollowClock(follow);
}

void Tockwhirl3::apply(const clap_event_header_t& event, HeldValues& current, HostTime* time) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    if (event.type == CLAP_EVENT_TRANSPORT && event.size >= sizeof(clap_event_transport_t)) {
        // Only a host that gives its transport with the block sends its changes.
        if (time != nullptr)
            *time = hostTimeOf(reinterpret_cast<const clap_event_transport_t&>(event));
        return;
    }
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof(clap_event_param_value_t)) {
        const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
        const std::optional<uint32_t> id = parameterOf(change.param_id);
        if (!id) return;
        const float held = heldOfPlain(*id, change.value);
        current[*id] = held;
        values[*id].store(held, std::memory_order_relaxed);
    }
}

void Tockwhirl3::renderSlice(const clap_process_t& block, const HeldValues& current, HostTime* time,
                             uint32_t from, uint32_t to) {
    const Channels out = stereoOf(block.audio_outputs, block.audio_outputs_count);
    const uint32_t frames = to - from;
    // The host's position holds at the first frame of the block or of its transport event: later
    // slices run on from it.
    HostTime sliceTime;
    if (time != nullptr) {
        sliceTime = *time;
        time->hasPosition = false;
        time->hasBarStart = false;
    }
    if (switchIsOn(SwitchId::bypass, current[kBypass])) {
        // The host's input, bit for bit (silence where there is none); the click stands still.
        const Channels in = stereoOf(block.audio_inputs, block.audio_inputs_count);
        const std::size_t bytes = sizeof(float) * frames;
        if (in) {
            std::memmove(out.left + from, in.left + from, bytes);
            std::memmove(out.right + from, in.right + from, bytes);
        } else {
            std::memset(out.left + from, 0, bytes);
            std::memset(out.right + from, 0, bytes);
        }
        bypassed = true;
        return;
    }
    // Back from Bypass, the click starts afresh.
    if (bypassed) {
        restartClock();
        bypassed = false;
    }
    const ClockSettings settings = clockSettingsFromNormalised(clockValuesOf(current));
    const double rate = usableSampleRate(sampleRate);
    if (time != nullptr && switchIsOn(SwitchId::followHost, current[kFollowHost])) {
        renderFollowBlock(clock, follow, settings, rate, sliceTime, out.left + from,
                          out.right + from, frames);
    } else {
        const BlockPlan plan = planBlock(clock, settings, rate);
        renderClockBlock(clock, plan, out.left + from, out.right + from, frames);
    }
}

clap_process_status Tockwhirl3::process(const clap_process_t& block) {
    if (!active) return CLAP_PROCESS_ERROR;
    const uint32_t frames = block.frames_count;
    HeldValues current{};
    for (uint32_t i = 0; i < kHostParameterCount; ++i)
        current[i] = values[i].load(std::memory_order_relaxed);
    // With no stereo output (a host flushing parameters) only the values change.
    const bool rendering =
        static_cast<bool>(stereoOf(block.audio_outputs, block.audio_outputs_count));

    // The host's transport at the first frame; a host that gives none plays the free click.
    HostTime hostTime;
    HostTime* const time = block.transport != nullptr ? &hostTime : nullptr;
    if (time != nullptr) hostTime = hostTimeOf(*block.transport);

    // The block runs in slices that end at each event's frame; an event past the block's end
    // holds from its end, one out of order from where the block has got to.
    uint32_t start = 0;
    const clap_input_events_t* events = block.in_events;
    const uint32_t count = events != nullptr && events->size != nullptr && events->get != nullptr
                               ? events->size(events)
                               : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = events->get(events, i);
        if (event == nullptr) continue;
        const uint32_t at = std::min(event->time, frames);
        if (rendering && at > start) {
            renderSlice(block, current, time, start, at);
            start = at;
        }
        apply(*event, current, time);
    }
    if (rendering) {
        if (start < frames) renderSlice(block, current, time, start, frames);
        // Channels past the two the port declares carry silence.
        clap_audio_buffer_t& port = block.audio_outputs[0];
        for (uint32_t c = 2; c < port.channel_count; ++c)
            if (port.data32[c] != nullptr) std::memset(port.data32[c], 0, sizeof(float) * frames);
        port.constant_mask = 0;
    }
    return CLAP_PROCESS_CONTINUE;
}

bool Tockwhirl3::paramInfo(uint32_t index, clap_param_info_t* info) const {
    const std::optional<uint32_t> id = parameterOf(index);
    if (!id || info == nullptr) return false;
    *info = infoOf(*id);
    return true;
}

bool Tockwhirl3::paramValue(clap_id id, double* value) const {
    const std::optional<uint32_t> parameter = parameterOf(id);
    if (!parameter || value == nullptr) return false;
    *value = plainOfHeld(*parameter, values[*parameter].load(std::memory_order_relaxed));
    return true;
}

void Tockwhirl3::flush(const clap_input_events_t* events) {
    if (events == nullptr || events->size == nullptr || events->get == nullptr) return;
    HeldValues current{};
    for (uint32_t i = 0; i < kHostParameterCount; ++i)
        current[i] = values[i].load(std::memory_order_relaxed);
    const uint32_t count = events->size(events);
    for (uint32_t i = 0; i < count; ++i)
        if (const clap_event_header_t* event = events->get(events, i))
            apply(*event, current, nullptr);
}

bool Tockwhirl3::save(const clap_ostream_t& stream) {
    expectMainThread("state save");
    HeldValues current{};
    for (uint32_t i = 0; i < kHostParameterCount; ++i)
        current[i] = values[i].load(std::memory_order_relaxed);
    const SavedState state{clockValuesOf(current),
                           switchIsOn(SwitchId::followHost, current[kFollowHost]),
                           switchIsOn(SwitchId::bypass, current[kBypass])};
    unsigned char bytes[kSavedStateSize];
    writeSavedState(state, bytes);
    // A stream may take the bytes in pieces; one that takes none, fails or claims more than it
    // was given has not saved the state.
    int64_t total = 0;
    while (total < kSavedStateSize) {
        const auto asked = static_cast<uint64_t>(kSavedStateSize - total);
        const int64_t wrote = stream.write(&stream, bytes + total, asked);
        if (wrote <= 0 || static_cast<uint64_t>(wrote) > asked) return false;
        total += wrote;
    }
    return true;
}

bool Tockwhirl3::load(const clap_istream_t& stream) {
    expectMainThread("state load");
    // Up to a whole state, in as many pieces as the stream gives, until it ends. One that fails
    // or claims more than it was asked for, or ends before the five clock values, leaves every
    // value as it was.
    unsigned char bytes[kSavedStateSize] = {};
    int64_t total = 0;
    while (total < kSavedStateSize) {
        const auto asked = static_cast<uint64_t>(kSavedStateSize - total);
        const int64_t got = stream.read(&stream, bytes + total, asked);
        if (got == 0) break;
        if (got < 0 || static_cast<uint64_t>(got) > asked) return false;
        total += got;
    }
    const std::optional<SavedState> state = readSavedState(bytes, static_cast<std::size_t>(total));
    if (!state) return false;
    for (uint32_t i = 0; i < kParameterCount; ++i)
        values[i].store(state->clock[i], std::memory_order_relaxed);
    values[kFollowHost].store(switchValue(state->followHost), std::memory_order_relaxed);
    values[kBypass].store(switchValue(state->bypass), std::memory_order_relaxed);
    return true;
}

}  // namespace tw3::clap
