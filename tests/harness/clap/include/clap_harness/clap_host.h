#pragma once

// A CLAP host for the tests, the benchmark and the fuzz target: it opens the built
// Tockwhirl3.clap as hosts do (dlopen or LoadLibrary, the data symbol clap_entry, init with the
// file's path), makes instances through the plug-in factory and reaches them only through the
// plug-in's functions and extensions. Its own side (host record, event lists, streams, buffers)
// allocates nothing once built, so the real-time tests count the plug-in's process calls alone.
// It also plays the engine directly, split where the events fall, as the reference for exact
// samples.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clap_entry.h"
#include "clap_extensions.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "engine/parameter_texts.h"
#include "test_support/shared_library.h"

namespace tw3::claphost {

// The plug-in under test: $TW3_CLAP_FILE when set, else the one the build made.
std::string pluginPath();

// The file opened and its entry found; init is called once on opening (unless asked not to) and
// deinit once for it on closing, around whatever the test calls itself.
class Module {
public:
    explicit Module(const std::string& path, bool enter = true);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool isOpen() const { return entryPoint != nullptr && problem.empty(); }
    const std::string& error() const { return problem; }
    const std::string& path() const { return file; }
    const clap_plugin_entry_t* entry() const { return entryPoint; }
    void* symbol(const char* name) const { return library.symbol(name); }
    // get_factory's answer for the plug-in factory.
    const clap_plugin_factory_t* factory() const;

private:
    test::SharedLibrary library;
    std::string file;
    const clap_plugin_entry_t* entryPoint = nullptr;
    bool entered = false;
    std::string problem;
};

// The built plug-in, opened and entered once per process as a host keeps it; a file that cannot
// be opened ends the process with the reason.
const Module& builtModule();

// What the host offers the plug-in. By default nothing: every extension answers null.
struct HostOptions {
    bool threadCheck = false;            // offers clap.thread-check
    bool log = false;                    // offers clap.log, keeping each message
    bool onMainThread = true;            // what the thread check answers for the main thread
    bool noGetExtension = false;         // get_extension itself is null
    clap_version_t version = {1, 1, 6};  // Qtractor 0.9.31's
};

// The host record handed to create_plugin, with the extensions the options ask for.
class Host {
public:
    explicit Host(HostOptions options = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const clap_host_t* host() const { return &record; }
    // Every extension ID the plug-in asked for, in order.
    const std::vector<std::string>& askedFor() const { return asked; }
    const std::vector<std::string>& messages() const { return logged; }
    // Calls made through the record's requests.
    int requests() const { return requestCalls; }
    void setOnMainThread(bool main) { settings.onMainThread = main; }

private:
    static const void* CLAP_ABI extension(const clap_host_t* host, const char* id);
    static void CLAP_ABI request(const clap_host_t* host);
    static bool CLAP_ABI isMainThread(const clap_host_t* host);
    static bool CLAP_ABI isAudioThread(const clap_host_t* host);
    static void CLAP_ABI logMessage(const clap_host_t* host, clap_log_severity severity,
                                    const char* message);
    static Host& of(const clap_host_t* host);

    HostOptions settings;
    clap_host_t record{};
    clap_host_thread_check_t threadChecks{};
    clap_host_log_t logs{};
    std::vector<std::string> asked;
    std::vector<std::string> logged;
    int requestCalls = 0;
};

// A block's input events, in the order added; up to kCapacity of them, with no allocation after
// construction.
class EventList {
public:
    static constexpr uint32_t kCapacity = 512;

    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    const clap_input_events_t* events() const { return &list; }
    void clear() { count = 0; }
    uint32_t size() const { return count; }
    // A parameter's new plain value at a frame, as Qtractor sends it (note_id 0, channel and
    // key -1). False when full.
    bool addValue(uint32_t time, clap_id id, double value);
    bool addTransport(uint32_t time, const clap_event_transport_t& transport);
    // Any event as given (its header's size is what the plug-in may read), for hostile tests.
    bool addRaw(const void* event, uint32_t bytes);
    // The list hands out null for this index.
    void addHole();

private:
    static uint32_t CLAP_ABI sizeOf(const clap_input_events_t* list);
    static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, uint32_t i);

    static constexpr uint32_t kSlotBytes = 128;
    struct alignas(8) Slot {
        unsigned char bytes[kSlotBytes];
        bool hole;
    };
    clap_input_events_t list{};
    uint32_t count = 0;
    std::vector<Slot> slots;
};

// Where the plug-in's own events go: kept count of, never stored.
class OutputEvents {
public:
    OutputEvents();
    const clap_output_events_t* events() const { return &list; }
    uint32_t pushed() const { return count; }

private:
    static bool CLAP_ABI push(const clap_output_events_t* list, const clap_event_header_t*);
    clap_output_events_t list{};
    uint32_t count = 0;
};

// The host side of one stereo-in, stereo-out process call: 32-bit buffers, the port records and
// the clap_process_t that points at them. The input carries a signal that the output shows only
// under Bypass.
class StereoBlock {
public:
    explicit StereoBlock(uint32_t maxFrames);
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    // The call for `frames` frames with these events (null for none) and transport (null: a
    // free-running host). steady_time runs on from call to call.
    clap_process_t& process(uint32_t frames, const EventList* events = nullptr,
                            const clap_event_transport_t* transport = nullptr);
    float* left() { return out[0].data(); }
    float* right() { return out[1].data(); }
    float* inputLeft() { return in[0].data(); }
    float* inputRight() { return in[1].data(); }
    clap_audio_buffer_t& outputPort() { return outputs; }
    clap_audio_buffer_t& inputPort() { return inputs; }

private:
    std::array<std::vector<float>, 2> in, out;
    std::array<float*, 2> inChannels{}, outChannels{};
    clap_audio_buffer_t inputs{}, outputs{};
    OutputEvents outEvents;
    clap_process_t call{};
    int64_t steadyTime = 0;
};

struct StreamBehaviour {
    uint64_t bytesPerCall = UINT64_MAX;  // a read or write moves at most this many bytes
    int64_t failAfter = -1;              // from this many bytes on, every call answers -1
    bool overstate = false;              // a call claims one byte more than it was asked for
    bool stall = false;                  // a write takes nothing (answers 0)
};

// A state stream over bytes in memory, for reading or for writing, able to behave as hosts'
// streams do at their worst.
class MemoryStream {
public:
    explicit MemoryStream(std::vector<unsigned char> content = {}, StreamBehaviour how = {});
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    const clap_istream_t* input() const { return &reader; }
    const clap_ostream_t* output() const { return &writer; }
    const std::vector<unsigned char>& bytes() const { return content; }
    int calls() const { return callCount; }

private:
    static int64_t CLAP_ABI read(const clap_istream_t* stream, void* buffer, uint64_t size);
    static int64_t CLAP_ABI write(const clap_ostream_t* stream, const void* buffer, uint64_t size);
    // How many of `size` bytes this call moves, or -1.
    int64_t take(uint64_t size, uint64_t available);

    std::vector<unsigned char> content;
    StreamBehaviour behaviour;
    std::size_t at = 0;
    int callCount = 0;
    clap_istream_t reader{};
    clap_ostream_t writer{};
};

// One instance through the factory, initialised, with its extensions; deactivated (when active)
// and destroyed at the end of its scope.
class Plugin {
public:
    explicit Plugin(const Host& host, const Module& module = builtModule());
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool valid() const { return instance != nullptr && initialised; }
    const clap_plugin_t* plugin() const { return instance; }

    // Qtractor 0.9.31's steps from init to the first process call: the parameter list read, then
    // activate with twice the period as the largest block, then the state it saved (when given),
    // a flush of no events and start_processing.
    void startAsQtractor(double sampleRate, uint32_t period,
                         const std::vector<unsigned char>* state = nullptr);
    // The header's order: activate, start_processing.
    void start(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    // stop_processing and deactivate, as the header has it; Qtractor deactivates at once.
    void stop(bool stopProcessingFirst = true);

    clap_process_status process(StereoBlock& block, uint32_t frames,
                                const EventList* events = nullptr,
                                const clap_event_transport_t* transport = nullptr);

    // The extensions' calls, by parameter ID.
    double value(clap_id id) const;
    std::optional<std::string> text(clap_id id, double plain) const;
    std::optional<double> valueOfText(clap_id id, const std::string& text) const;
    void flush(const EventList& events);
    // The state as save writes it into a willing stream; empty if save fails.
    std::vector<unsigned char> state() const;
    bool load(const std::vector<unsigned char>& bytes, StreamBehaviour how = {}) const;

    const clap_plugin_audio_ports_t* ports = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* saved = nullptr;
    const clap_plugin_latency_t* latency = nullptr;

private:
    const clap_plugin_t* instance = nullptr;
    bool initialised = false;
    bool active = false;
    bool processing = false;
};

// A host's transport as CLAP carries it: playing or stopped, at a position and bar start in
// quarter notes (fixed point, rounded to the nearest unit), tempo and meter, every field's flag
// set.
clap_event_transport_t transportAt(bool playing, double position, double barStart, double tempo,
                                   uint16_t meterNumerator = 4, uint16_t meterDenominator = 4);

// The host time the plug-in reads from a transport: tw3::HostTime from the same fields.
HostTime hostTimeOf(const clap_event_transport_t& transport);

// A parameter change at a frame of a block, in plain values.
struct Change {
    uint32_t offset;
    clap_id id;
    double value;
};

// The engine played directly, one state from a reset on, by the plug-in's rule: the values start
// as a new instance's, every change takes effect at its frame (the block split there), a change
// at the block's end holds for the next block; under Bypass the input passes through and the
// clock stands still, and turning Bypass off starts the clock again as the reset left it. Given
// the host's time at the block's first frame, it follows the host while Follow host is on, the
// position holding at the first slice only.
class ReferenceClock {
public:
    explicit ReferenceClock(double sampleRate);
    // A reset as an activation makes it: the seeds come from the C library's generator.
    void reset();
    // Renders one block from the input; `changes` sorted by offset.
    void render(float* left, float* right, uint32_t frames, const std::vector<Change>& changes,
                const float* inputLeft = nullptr, const float* inputRight = nullptr,
                const HostTime* time = nullptr);

    // The value the plug-in holds for a plain value, by the rule of every stepped parameter
    // (whole numbers, truncated, as the step of the normalised range) and Flavor's float.
    static float heldOf(clap_id id, double plain);
    // The plain value the plug-in reports for a held value.
    static double plainOf(clap_id id, float held);

    const std::array<float, kHostParameterCount>& values() const { return current; }

private:
    void take(const Change& change);

    ClockState state{};
    ClockState start{};
    FollowClock follow{};
    std::array<float, kHostParameterCount> current;
    bool bypassed = false;
    double rate;
};

}  // namespace tw3::claphost
