#pragma once

// A VST 3 host for the tests, the benchmark and the fuzz target: it opens the built bundle's
// module as hosts do (dlopen and ModuleEntry on Linux, LoadLibrary and InitDll on Windows), makes
// instances through the exported factory and reaches them only through the interfaces. Its own
// side (host context, streams, parameter queues, buffers) allocates nothing once built, so the
// real-time tests can count the plug-in's process calls alone. It also plays the engine directly,
// split where the parameter changes fall, as the reference for exact samples.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_processor.h"
#include "component.h"
#include "edit_controller.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "engine/normalised_parameters.h"
#include "host_application.h"
#include "test_support/shared_library.h"

namespace tw3::vst3host {

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;
using Steinberg::uint32;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

// The bundle under test: $TW3_VST3_BUNDLE when set, else the one the build made.
std::string bundlePath();
// The bundle's folder for this platform's module, e.g. "x86_64-linux", "x86-win".
std::string bundleArchitecture();
// The module inside a bundle: Contents/<architecture>/Tockwhirl3.so (or .vst3 on Windows).
std::string moduleFileOf(const std::string& bundle);

// The module, opened and entered; left and closed at the end.
class Module {
public:
    explicit Module(const std::string& bundle);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool isOpen() const { return factoryEntry != nullptr; }
    const std::string& error() const { return problem; }
    void* symbol(const char* name) const;
    // GetPluginFactory's answer; the host releases it once for each call, as Ardour does.
    Steinberg::IPluginFactory* factory() const;

private:
    test::SharedLibrary library;
    Steinberg::GetFactoryProc factoryEntry = nullptr;
    std::string problem;
};

// The built bundle's module, opened once per process as a host keeps it; a module that cannot
// be opened ends the process with the reason.
const Module& builtModule();

// The context handed to initialize(): the host's name, and nothing it can create.
class HostApplication final : public Steinberg::Vst::IHostApplication {
public:
    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getName(Steinberg::String128 name) override;
    tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
};
HostApplication& hostApplication();

// The host's handler for edits; the plug-in has no editor to make any.
class ComponentHandler final : public Steinberg::Vst::IComponentHandler {
public:
    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API beginEdit(ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return Steinberg::kResultOk; }
};
ComponentHandler& componentHandler();

struct StreamBehaviour {
    int32 bytesPerRead = INT32_MAX;  // a read delivers at most this many bytes
    bool failReads = false;          // every read returns kResultFalse
    bool overstateReads = false;     // a read reports one byte more than it was asked for
    bool failWrites = false;         // every write returns kResultFalse
    bool understateWrites = false;   // a write reports one byte less than it took
};

// A stream over bytes in memory. It can behave as hosts' streams do at their worst: hand out
// at most a few bytes per read, end early, fail, claim more than it was asked for, or refuse
// writes.
class MemoryStream final : public Steinberg::IBStream {
public:
    using Behaviour = StreamBehaviour;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> content, Behaviour behaviour = {});

    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell(int64* pos) override;

    const std::vector<unsigned char>& bytes() const { return content; }
    int64 position() const { return at; }
    int32 readCalls() const { return reads; }

private:
    std::vector<unsigned char> content;
    Behaviour behaviour;
    int64 at = 0;
    int32 reads = 0;
};

// One parameter's points for one block, kept in the order they were added.
class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    static constexpr int32 kCapacity = 256;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void reset(ParamID parameter) {
        id = parameter;
        count = 0;
    }

private:
    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id = 0;
    int32 count = 0;
    std::array<Point, kCapacity> points{};
};

// A block's parameter changes: up to kCapacity queues, with no allocation after construction.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges {
public:
    static constexpr int32 kCapacity = 16;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return count; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id,
                                                                  int32& index) override;

    void clear() { count = 0; }
    // Adds a point to the parameter's queue (made on its first point); false when full.
    bool add(ParamID id, int32 offset, ParamValue value);
    // Adds a queue even when the parameter has one already, as a careless host might.
    ParamValueQueue* addQueue(ParamID id);

private:
    int32 count = 0;
    std::array<ParamValueQueue, kCapacity> queues{};
};

// The host side of one stereo-in, stereo-out process call: the buffers, the bus records and
// the ProcessData that points at them. The input carries a signal the plug-in must never read.
template <typename Sample>
class StereoBlock {
public:
    explicit StereoBlock(int32 maxFrames);
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;

    // The data for a call of `frames` frames with these input changes (null for none) and this
    // transport (null for none).
    Steinberg::Vst::ProcessData& data(int32 frames, Steinberg::Vst::IParameterChanges* changes,
                                      Steinberg::Vst::ProcessContext* context = nullptr);
    Sample* left() { return out[0].data(); }
    Sample* right() { return out[1].data(); }
    // The input's channels, for a test that gives it a signal of its own.
    Sample* inputLeft() { return in[0].data(); }
    Sample* inputRight() { return in[1].data(); }
    Steinberg::Vst::AudioBusBuffers& outputBus() { return outputs; }

private:
    std::array<std::vector<Sample>, 2> in, out;
    std::array<Sample*, 2> inChannels{}, outChannels{};
    Steinberg::Vst::AudioBusBuffers inputs{}, outputs{};
    ParameterChanges outputChanges;
    Steinberg::Vst::ProcessData processData{};
};

// One instance through the factory: the component, its audio processor and its controller.
class Plugin {
public:
    explicit Plugin(const Module& module = builtModule());
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool valid() const {
        return component != nullptr && processor != nullptr && controller != nullptr;
    }

    // Ardour's steps from initialize to the first process call: both initialisations, the
    // handler, the state sync, the set-up, the buses and their arrangement, activation.
    void start(double sampleRate, int32 maxBlock, int32 sampleSize);
    // Ardour's steps at the end: processing off, inactive, no handler, both terminated.
    void stop();

    template <typename Sample>
    tresult process(StereoBlock<Sample>& block, int32 frames,
                    Steinberg::Vst::IParameterChanges* changes = nullptr,
                    Steinberg::Vst::ProcessContext* context = nullptr);

    // The state as getState writes it, from the start of an empty stream.
    std::vector<unsigned char> state() const;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

private:
    bool started = false;
};

// A parameter change at a frame of a block.
struct Change {
    int32 offset;
    ParamID id;
    ParamValue value;
};

// The engine played directly, one state from a reset on, by the plug-in's rule: the values
// start as a new instance's, every change takes effect at its frame (the block split there), and
// a change at the block's end holds for the next block.
class ReferenceClock {
public:
    explicit ReferenceClock(double sampleRate);
    // A reset as an activation makes it: the seeds come from the C library's generator.
    void reset();
    // Renders one block; `changes` sorted by offset.
    template <typename Sample>
    void render(Sample* left, Sample* right, int32 frames, const std::vector<Change>& changes);

    // Renders one block following the host's time, at the values the changes so far left.
    template <typename Sample>
    void renderFollowing(Sample* left, Sample* right, int32 frames, const HostTime& time);

    const NormalisedValues& values() const { return current; }

private:
    void take(const Change& change);

    ClockState state{};
    FollowClock follow{};
    NormalisedValues current;
    double rate;
};

// A host's transport, scripted: the ProcessContext it hands to each block, as a host fills it
// from its own timeline. The position runs on by the frames of each block while the transport
// plays; a locate or a new tempo starts a new stretch there. Positions are the host's own
// arithmetic from its frame count, exact or rounded down to a tick of the meter's beat as Ardour
// rounds them; the bar start exact, missing, or as Ardour 7's VST 3 host sends it.
class ScriptedTransport {
public:
    enum class BarPosition {
        exact,
        none,
        barNumberTimesFour,  // bars counted from 1, times 4 quarter notes: one bar ahead
    };
    struct Script {
        double sampleRate = 48000.0;
        double tempo = 120.0;  // quarter notes per minute
        int32 numerator = 4;
        int32 denominator = 4;
        double ticksPerBeat = 0.0;  // 0: exact positions; Ardour: 1920
        BarPosition barPosition = BarPosition::exact;
    };

    explicit ScriptedTransport(const Script& script);

    void play() { playing = true; }
    void stop() { playing = false; }
    // The next block starts at `quarterNotes`.
    void locate(double quarterNotes);
    void setTempo(double tempo);

    // The context for the next block; the transport then moves on by `frames` if it plays.
    Steinberg::Vst::ProcessContext* next(int32 frames);

    // The exact position (quarter notes) at the next block's first frame.
    double position() const;
    // The bar length in quarter notes.
    double barLength() const;
    const Script& script() const { return settings; }

private:
    Script settings;
    bool playing = false;
    double origin = 0.0;      // quarter notes where the stretch began
    int64 stretchFrames = 0;  // frames played since
    int64 timeline = 0;       // the host's sample position
    Steinberg::Vst::ProcessContext context{};
};

// The host's time as ScriptedTransport's context says it, read independently of the plug-in:
// for the reference engine.
HostTime hostTimeOf(const Steinberg::Vst::ProcessContext& context);

// UTF-16 text of the interfaces as plain text (ASCII expected), and back.
std::string narrow(const Steinberg::char16* text);
std::u16string widen(const std::string& text);

}  // namespace tw3::vst3host
