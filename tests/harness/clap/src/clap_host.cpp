/*
 * Plays the host's side of CLAP against a loaded plug-in and renders the same blocks through the
 * engine directly, so a test can compare the two sample by sample. A Module must outlive the
 * Plugin made from it, and so must the Host whose record create_plugin receives. The C callbacks
 * are static functions that find their object again through the context pointer set in its
 * constructor, which ties those objects to one address. A block travels from EventList and
 * StereoBlock through Plugin::process into the plug-in, while ReferenceClock::render takes the
 * matching changes and host time.
 */
#include "clap_harness/clap_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/follow_clock.h"
#include "engine/normalised_parameters.h"
#include "engine/output_dither.h"
#include "engine/switch_parameters.h"
#include "test_support/built_plugin.h"

namespace tw3::claphost {

std::string pluginPath() { return test::builtPluginPath(TW3_CLAP_PATH, TW3_CLAP_PATH_ENV); }

// Each failing step leaves its reason in problem and returns. An entry point that was found but
// has the wrong version or refused init stays set, which is why isOpen() asks for an empty problem
// as well.
Module::Module(const std::string& path, bool enter) : library(path), file(path) {
    if (!library.isOpen()) {
        problem = library.loadError();
        return;
    }
    entryPoint = static_cast<const clap_plugin_entry_t*>(library.symbol("clap_entry"));
    if (entryPoint == nullptr) {
        problem = path + " exports no clap_entry";
        return;
    }
    if (!clap_version_is_compatible(entryPoint->clap_version)) {
        problem = path + ": incompatible CLAP version";
        return;
    }
    if (enter) {
        if (!entryPoint->init(path.c_str())) {
            problem = path + ": init refused";
            return;
        }
        // Set only once init has returned true, so the destructor's deinit pairs with a successful
        // init and is skipped after a refusal or when enter was false.
        entered = true;
    }
}

Module::~Module() {
    // Left before the library closes (the member goes after this body).
    if (entered) entryPoint->deinit();
}

const clap_plugin_factory_t* Module::factory() const {
    if (entryPoint == nullptr) return nullptr;
    return static_cast<const clap_plugin_factory_t*>(
        entryPoint->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// The static local is built on the first call and shared from then on; deinit runs when statics
// are destroyed at normal exit.
const Module& builtModule() {
    static const Module module(pluginPath());
    if (!module.isOpen()) {
        std::fprintf(stderr, "cannot open the CLAP plug-in: %s\n", module.error().c_str());
        std::abort();
    }
    return module;
}

Host::Host(HostOptions options) : settings(options) {
    record.clap_version = settings.version;
    record.host_data = this;
    record.name = "tw3 test host";
    record.vendor = "larkwisper";
    record.url = "";
    record.version = "1.0";
    // Decided here once, unlike the thread-check answer, which setOnMainThread can change later.
    record.get_extension = settings.noGetExtension ? nullptr : extension;
    record.request_restart = request;
    record.request_process = request;
    record.request_callback = request;
    threadChecks.is_main_thread = isMainThread;
    threadChecks.is_audio_thread = isAudioThread;
    logs.log = logMessage;
}

Host& Host::of(const clap_host_t* host) { return *static_cast<Host*>(host->host_data); }

const void* CLAP_ABI Host::extension(const clap_host_t* host, const char* id) {
    Host& self = of(host);
    // Recorded before any decision, so askedFor() also lists refused and null IDs. The pointers
    // handed out below lead into this Host and are good only while it lives.
    self.asked.emplace_back(id != nullptr ? id : "(null)");
    if (id == nullptr) return nullptr;
    if (self.settings.threadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
        return &self.threadChecks;
    if (self.settings.log && std::strcmp(id, CLAP_EXT_LOG) == 0) return &self.logs;
    return nullptr;
}

void CLAP_ABI Host::request(const clap_host_t* host) { ++of(host).requestCalls; }

bool CLAP_ABI Host::isMainThread(const clap_host_t* host) { return of(host).settings.onMainThread; }

// The exact opposite of isMainThread: the answer comes from the setting, not from the thread that
// is really calling.
bool CLAP_ABI Host::isAudioThread(const clap_host_t* host) {
    return !of(host).settings.onMainThread;
}

void CLAP_ABI Host::logMessage(const clap_host_t* host, clap_log_severity severity,
                               const char* message) {
    // The severity goes in front as its number, so severity 2 with the text "late" is kept as "2
    // late".
    of(host).logged.push_back(std::to_string(severity) + " " + (message ? message : "(null)"));
}

// All slots exist from the start, so adding events only fills them in.
EventList::EventList() : slots(kCapacity) {
    list.ctx = this;
    list.size = sizeOf;
    list.get = get;
}

uint32_t CLAP_ABI EventList::sizeOf(const clap_input_events_t* list) {
    return static_cast<const EventList*>(list->ctx)->count;
}

const clap_event_header_t* CLAP_ABI EventList::get(const clap_input_events_t* list, uint32_t i) {
    const auto* self = static_cast<const EventList*>(list->ctx);
    // A hole counts in size() but answers null, the same as an index past the end.
    if (i >= self->count || self->slots[i].hole) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(self->slots[i].bytes);
}

bool EventList::addRaw(const void* event, uint32_t bytes) {
    if (count == kCapacity || bytes > kSlotBytes) return false;
    Slot& slot = slots[count++];
    // Clears what an earlier event left in the slot, so a header that claims more than was copied
    // finds zeros up to the slot's end.
    std::memset(slot.bytes, 0, kSlotBytes);
    std::memcpy(slot.bytes, event, bytes);
    // clear() resets only the count, so a slot that once was a hole still carries the mark until
    // it is reused here.
    slot.hole = false;
    return true;
}

void EventList::addHole() {
    if (count == kCapacity) return;
    slots[count++].hole = true;
}

bool EventList::addValue(uint32_t time, clap_id id, double value) {
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // With no cookie the plug-in has to find the parameter by its ID.
    event.cookie = nullptr;
    event.note_id = 0;
    event.port_index = 0;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return addRaw(&event, sizeof event);
}

bool EventList::addTransport(uint32_t time, const clap_event_transport_t& transport) {
    clap_event_transport_t event = transport;
    // The caller's header is replaced, so one transport record can be added at several frames.
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    return addRaw(&event, sizeof event);
}

OutputEvents::OutputEvents() {
    list.ctx = this;
    list.try_push = push;
}

bool CLAP_ABI OutputEvents::push(const clap_output_events_t* list, const clap_event_header_t*) {
    ++static_cast<OutputEvents*>(list->ctx)->count;
    return true;
}

StereoBlock::StereoBlock(uint32_t maxFrames) {
    // At least one frame, so a block made for zero frames still has real buffers to point at.
    const std::size_t size = std::max<uint32_t>(maxFrames, 1);
    for (std::size_t c = 0; c < 2; ++c) {
        // A loud signal on the input, which the output shows only under Bypass.
        in[c].resize(size);
        // A ramp of seven steps that is never zero: the left runs from 0.75/7 up to 0.75, the
        // right from -0.5/7 down to -0.5. Opposite signs reveal swapped channels.
        for (std::size_t i = 0; i < size; ++i)
            in[c][i] = (c == 0 ? 0.75f : -0.5f) * static_cast<float>((i % 7) + 1) / 7.0f;
        out[c].assign(size, 0.0f);
        inChannels[c] = in[c].data();
        outChannels[c] = out[c].data();
    }
    inputs.data32 = inChannels.data();
    inputs.channel_count = 2;
    outputs.data32 = outChannels.data();
    outputs.channel_count = 2;
}

// Returns the one call record, which the next call overwrites. frames must not exceed the
// maxFrames of construction; it isn't checked here.
clap_process_t& StereoBlock::process(uint32_t frames, const EventList* events,
                                     const clap_event_transport_t* transport) {
    // Set again for each call, because a test may have changed them through inputPort() or
    // outputPort().
    inputs.data32 = inChannels.data();
    inputs.channel_count = 2;
    outputs.data32 = outChannels.data();
    outputs.channel_count = 2;
    outputs.constant_mask = ~uint64_t{0};  // the plug-in must clear what it writes
    call = clap_process_t{};
    call.steady_time = steadyTime;
    call.frames_count = frames;
    call.transport = transport;
    call.audio_inputs = &inputs;
    call.audio_outputs = &outputs;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = events != nullptr ? events->events() : nullptr;
    call.out_events = outEvents.events();
    // Advanced after the record is filled: two calls of 64 frames carry steady times 0 and 64.
    steadyTime += frames;
    return call;
}

MemoryStream::MemoryStream(std::vector<unsigned char> bytes, StreamBehaviour how)
    : content(std::move(bytes)), behaviour(how) {
    reader.ctx = this;
    reader.read = read;
    writer.ctx = this;
    writer.write = write;
}

// Decides the amount only; the callers move the bytes and advance at. With failAfter 10 and
// bytesPerCall 4, calls for 8 bytes yield 4, 4 and 2, then -1. A failAfter of 0 fails the first
// call.
int64_t MemoryStream::take(uint64_t size, uint64_t available) {
    ++callCount;
    if (behaviour.failAfter >= 0 && at >= static_cast<std::size_t>(behaviour.failAfter)) return -1;
    uint64_t n = std::min({size, available, behaviour.bytesPerCall});
    if (behaviour.failAfter >= 0)
        n = std::min<uint64_t>(n, static_cast<uint64_t>(behaviour.failAfter) - at);
    return static_cast<int64_t>(n);
}

int64_t CLAP_ABI MemoryStream::read(const clap_istream_t* stream, void* buffer, uint64_t size) {
    auto& self = *static_cast<MemoryStream*>(stream->ctx);
    // At the end of the content nothing is available, so the answer is 0, which CLAP reads as end
    // of file.
    const int64_t n = self.take(size, self.content.size() - self.at);
    if (n <= 0) return n;
    std::memcpy(buffer, self.content.data() + self.at, static_cast<std::size_t>(n));
    self.at += static_cast<std::size_t>(n);
    // Only the answer is false: asked for 8 bytes, it says 9, while the copy and the position keep
    // to the n bytes really moved.
    return self.behaviour.overstate ? static_cast<int64_t>(size) + 1 : n;
}

int64_t CLAP_ABI MemoryStream::write(const clap_ostream_t* stream, const void* buffer,
                                     uint64_t size) {
    auto& self = *static_cast<MemoryStream*>(stream->ctx);
    // Comes before take(), so a stalled stream answers 0 even past failAfter; the call still
    // counts.
    if (self.behaviour.stall) {
        ++self.callCount;
        return 0;
    }
    const int64_t n = self.take(size, UINT64_MAX);
    if (n <= 0) return n;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    self.content.insert(self.content.end(), bytes, bytes + n);
    self.at += static_cast<std::size_t>(n);
    return self.behaviour.overstate ? static_cast<int64_t>(size) + 1 : n;
}

// Takes the factory's first plug-in. An early return leaves instance null, so valid() is false. An
// extension the plug-in doesn't offer stays null, and the methods below call through params and
// saved without testing them, so both are preconditions there.
Plugin::Plugin(const Host& host, const Module& module) {
    const clap_plugin_factory_t* factory = module.factory();
    if (factory == nullptr || factory->get_plugin_count(factory) < 1) return;
    const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
    if (descriptor == nullptr) return;
    instance = factory->create_plugin(factory, host.host(), descriptor->id);
    if (instance == nullptr) return;
    // Has to come before the extension queries: CLAP allows get_extension only from init on.
    initialised = instance->init(instance);
    const auto extension = [this](const char* id) { return instance->get_extension(instance, id); };
    ports = static_cast<const clap_plugin_audio_ports_t*>(extension(CLAP_EXT_AUDIO_PORTS));
    params = static_cast<const clap_plugin_params_t*>(extension(CLAP_EXT_PARAMS));
    saved = static_cast<const clap_plugin_state_t*>(extension(CLAP_EXT_STATE));
    latency = static_cast<const clap_plugin_latency_t*>(extension(CLAP_EXT_LATENCY));
}

// An instance whose init failed is destroyed too. CLAP requires deactivation before destroy, hence
// the stop() first.
Plugin::~Plugin() {
    if (instance == nullptr) return;
    if (active) stop();
    instance->destroy(instance);
}

void Plugin::startAsQtractor(double sampleRate, uint32_t period,
                             const std::vector<unsigned char>* state) {
    const uint32_t count = params->count(instance);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info{};
        params->get_info(instance, i, &info);
    }
    // A period of 256 gives block sizes from 256 to 512. The state below is therefore loaded into
    // an active plug-in, unlike a load before start().
    active = instance->activate(instance, sampleRate, period, 2 * period);
    if (state != nullptr) load(*state);
    EventList none;
    params->flush(instance, none.events(), nullptr);
    processing = instance->start_processing(instance);
}

void Plugin::start(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    active = instance->activate(instance, sampleRate, minFrames, maxFrames);
    processing = active && instance->start_processing(instance);
}

// Both flags are cleared even when stop_processing is skipped, so a second stop() or the
// destructor doesn't deactivate again.
void Plugin::stop(bool stopProcessingFirst) {
    if (processing && stopProcessingFirst) instance->stop_processing(instance);
    if (active) instance->deactivate(instance);
    processing = false;
    active = false;
}

clap_process_status Plugin::process(StereoBlock& block, uint32_t frames, const EventList* events,
                                    const clap_event_transport_t* transport) {
    return instance->process(instance, &block.process(frames, events, transport));
}

double Plugin::value(clap_id id) const {
    // Starting from NaN exposes a plug-in that answers true without writing a value.
    double value = std::nan("");
    if (!params->get_value(instance, id, &value)) return std::nan("");
    return value;
}

std::optional<std::string> Plugin::text(clap_id id, double plain) const {
    char buffer[256];
    // Filled with a non-zero byte, so a terminator found below was written by the plug-in and not
    // left over on the stack.
    std::memset(buffer, 'x', sizeof buffer);
    if (!params->value_to_text(instance, id, plain, buffer, sizeof buffer)) return std::nullopt;
    if (std::find(buffer, buffer + sizeof buffer, '\0') == buffer + sizeof buffer)
        return std::string("(not terminated)");
    return std::string(buffer);
}

std::optional<double> Plugin::valueOfText(clap_id id, const std::string& text) const {
    double value = 0.0;
    if (!params->text_to_value(instance, id, text.c_str(), &value)) return std::nullopt;
    return value;
}

void Plugin::flush(const EventList& events) { params->flush(instance, events.events(), nullptr); }

// A save that succeeds but writes nothing also gives an empty result, so emptiness alone doesn't
// prove a failure.
std::vector<unsigned char> Plugin::state() const {
    MemoryStream stream;
    if (!saved->save(instance, stream.output())) return {};
    return stream.bytes();
}

bool Plugin::load(const std::vector<unsigned char>& bytes, StreamBehaviour how) const {
    MemoryStream stream(bytes, how);
    return saved->load(instance, stream.input());
}

// tempo and both meter numbers must not be zero, as they are divided by or make up a divisor.
clap_event_transport_t transportAt(bool playing, double position, double barStart, double tempo,
                                   uint16_t meterNumerator, uint16_t meterDenominator) {
    constexpr auto kBeat = static_cast<double>(CLAP_BEATTIME_FACTOR);
    clap_event_transport_t t{};
    t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
              (playing ? uint32_t{CLAP_TRANSPORT_IS_PLAYING} : 0u);
    t.song_pos_beats = static_cast<clap_beattime>(std::llround(position * kBeat));
    // Position 1.5 at tempo 120 is 0.75 seconds. CLAP's factors for beats and seconds are equal,
    // so kBeat serves for both.
    t.song_pos_seconds = static_cast<clap_sectime>(std::llround(position * 60.0 / tempo * kBeat));
    t.tempo = tempo;
    t.bar_start = static_cast<clap_beattime>(std::llround(barStart * kBeat));
    // Bars counted from 0 at the song's start, assuming one meter throughout. In 6/8 a bar lasts 3
    // quarters, so a bar start of 6 is bar 2; floor puts a start of -3 in bar -1.
    t.bar_number =
        static_cast<int32_t>(std::floor(barStart / (4.0 * meterNumerator / meterDenominator)));
    t.tsig_num = meterNumerator;
    t.tsig_denom = meterDenominator;
    return t;
}

HostTime hostTimeOf(const clap_event_transport_t& transport) {
    constexpr auto kBeat = static_cast<double>(CLAP_BEATTIME_FACTOR);
    HostTime time;
    time.playing = (transport.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    time.hasPosition = (transport.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0;
    time.position = time.hasPosition ? static_cast<double>(transport.song_pos_beats) / kBeat : 0.0;
    // CLAP has no separate flag for the bar start; it belongs to the beats timeline.
    time.hasBarStart = time.hasPosition;
    time.barStart = time.hasBarStart ? static_cast<double>(transport.bar_start) / kBeat : 0.0;
    time.hasTempo = (transport.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0;
    time.tempo = time.hasTempo ? transport.tempo : 0.0;
    time.hasMeter = (transport.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0;
    if (time.hasMeter) {
        time.meterNumerator = transport.tsig_num;
        time.meterDenominator = transport.tsig_denom;
    }
    return time;
}

// id must be a switch or a clock parameter, since the parameter lookup is dereferenced unchecked.
// A switch is on from 1.0 upwards, so 0.99 is off. NaN gives the initial value.
float ReferenceClock::heldOf(clap_id id, double plain) {
    if (const std::optional<SwitchId> s = switchAt(id)) {
        if (isNotANumber(plain)) return switchValue(declarationOf(*s).initial);
        return plain >= 1.0 ? 1.0f : 0.0f;
    }
    const ParameterId parameter = *parameterAt(id);
    const float initial = declarationOf(parameter).normalisedInitial;
    if (isNotANumber(plain)) return initial;
    if (parameter == ParameterId::flavor)
        return static_cast<float>(std::clamp(plain, kFlavorMin, kFlavorMax));
    const int32_t lowest = hostLowestWholeValue(id);
    const int32_t steps = hostStepCount(id);
    // A whole number, as a host's cast makes it: -0.0 is step 0, held as +0.
    const auto whole = static_cast<int32_t>(
        std::clamp(plain, static_cast<double>(lowest), static_cast<double>(lowest + steps)));
    return static_cast<float>(static_cast<double>(whole - lowest) / static_cast<double>(steps));
}

double ReferenceClock::plainOf(clap_id id, float held) {
    // For a switch parameterAt gives no value, which compares unequal to flavor, so switches take
    // the whole-number path.
    if (parameterAt(id) == ParameterId::flavor)
        return static_cast<double>(usableNormalised(ParameterId::flavor, held));
    return static_cast<double>(hostWholeValueOf(id, held));
}

ReferenceClock::ReferenceClock(double sampleRate) : rate(sampleRate) {
    for (uint32_t id = 0; id < kHostParameterCount; ++id) {
        if (const std::optional<SwitchId> s = switchAt(id)) {
            current[id] = switchValue(declarationOf(*s).initial);
        } else {
            current[id] = declarationOf(*parameterAt(id)).normalisedInitial;
        }
    }
    reset();
}

// Leaves the parameter values alone, so changes made earlier survive a reset.
void ReferenceClock::reset() {
    resetClockState(state);
    // Copied after the seeds are drawn, so leaving Bypass replays the same seeds; another reset
    // there would draw new ones.
    start = state;
    resetFollowClock(follow);
    bypassed = false;
}

void ReferenceClock::take(const Change& change) {
    // Unknown IDs are dropped here, which also protects heldOf's unchecked lookup.
    if (change.id < kHostParameterCount) current[change.id] = heldOf(change.id, change.value);
}

// With 64 frames and changes at 0, 16, 16 and 100, the first is taken at once, frames 0 to 15 are
// rendered, both changes at 16 are taken, frames 16 to 63 follow, and the last, cut to 64, waits
// for the next block. With no frames, all changes are simply taken.
void ReferenceClock::render(float* left, float* right, uint32_t frames,
                            const std::vector<Change>& changes, const float* inputLeft,
                            const float* inputRight, const HostTime* time) {
    HostTime sliceTime = time != nullptr ? *time : HostTime{};
    const auto offsetOf = [frames](const Change& change) {
        return std::min(change.offset, frames);
    };
    std::size_t next = 0;
    uint32_t from = 0;
    while (from < frames) {
        // Taking everything up to and including from leaves the next offset beyond it, so no slice
        // is empty and the loop advances. Of several changes to one parameter at a frame, the last
        // wins.
        for (; next < changes.size() && offsetOf(changes[next]) <= from; ++next)
            take(changes[next]);
        const uint32_t to = next < changes.size() ? offsetOf(changes[next]) : frames;
        if (current[hostIdOf(SwitchId::bypass)] >= 0.5f) {
            for (uint32_t i = from; i < to; ++i) {
                left[i] = inputLeft != nullptr ? inputLeft[i] : 0.0f;
                right[i] = inputRight != nullptr ? inputRight[i] : 0.0f;
            }
            bypassed = true;
        } else {
            // Tested when a slice is rendered, not when the switch changes: Bypass turned off and
            // on again at one frame restarts nothing, and turned off at the block's end it
            // restarts the clock in the next block.
            if (bypassed) {
                state = start;
                resetFollowClock(follow);
            }
            bypassed = false;
            NormalisedValues clock{};
            // The clock's parameters hold the lowest IDs, so the first kParameterCount values are
            // its own and the host switches are left out.
            std::copy_n(current.begin(), kParameterCount, clock.begin());
            const ClockSettings settings = clockSettingsFromNormalised(clock);
            if (time != nullptr && current[hostIdOf(SwitchId::followHost)] >= 0.5f) {
                renderFollowBlock(state, follow, settings, usableSampleRate(rate), sliceTime,
                                  left + from, right + from, to - from);
            } else {
                // Planned anew for each slice, since a change between slices may have altered the
                // settings.
                const BlockPlan plan = planBlock(state, settings, usableSampleRate(rate));
                renderClockBlock(state, plan, left + from, right + from, to - from);
            }
        }
        // The position is true only of the block's first frame. It is dropped after a bypassed
        // slice too, so a clock that resumes mid-block gets tempo, meter and playing state but no
        // position.
        sliceTime.hasPosition = false;
        sliceTime.hasBarStart = false;
        from = to;
    }
    // Changes at the block's end hold for the next one.
    for (; next < changes.size(); ++next) take(changes[next]);
}

}  // namespace tw3::claphost
