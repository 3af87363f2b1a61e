#pragma once

// The LV2 plug-in as a host holds it: the built bundle loaded into a lilv world, the plug-in found
// by its URI, instances made and their ports found by symbol, as hosts do. Shared by the host-style
// suite, the real-time test, the benchmark and the fuzz target; it knows no test framework.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock_engine.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "engine/natural_parameters.h"
#include "engine/parameters.h"
#include "test_support/stereo_samples.h"

namespace tw3::lv2host {

// The bundle folder: $TW3_LV2_BUNDLE when set, else the one the build made.
std::string bundlePath();

// The world holding the built bundle, loaded once per process; a bundle that cannot be loaded,
// or holds no plug-in with our URI, ends the process with a message.
LilvWorld* world();
const LilvPlugin* plugin();

// The plug-in's ports by symbol, looked up through lilv.
struct PortIndices {
    uint32_t inputLeft, inputRight, outputLeft, outputRight;
    std::array<uint32_t, kParameterCount> controls;  // by ParameterId
    uint32_t enabled;                                // 1 plays, 0 passes the input through
    uint32_t follow;                                 // 1 follows the host's transport
    uint32_t time;  // the atom input for the host's time:Position objects
};
const PortIndices& ports();

// The port symbol hosts and sessions use for a parameter.
const char* symbolOf(ParameterId id);

// The host's URID map, as every instance gets it: one number per URI, the same for the whole
// process. Called on the host's main thread only, as plug-ins map at instantiation.
LV2_URID_Map* uridMap();
LV2_URID uridOf(const char* uri);

// What the host offers at instantiation: its URID map, as Ardour, jalv and lv2bench do, or
// nothing at all, as lv2apply does.
enum class HostFeatures {
    uridMap,
    none,
};

// How a host types a number in an atom.
enum class AtomNumber {
    asInt,
    asLong,
    asFloat,
    asDouble,
};

// One time:Position object as a host writes it; a field left unset is left out. The types are
// those Ardour and jalv use (frame and bar Long, beatUnit Int, the rest Float) unless `allAs`
// types every number alike.
struct PositionEvent {
    std::optional<double> frame{}, speed{}, bar{}, barBeat{}, beat{}, beatUnit{}, beatsPerBar{},
        beatsPerMinute{};
    std::optional<AtomNumber> allAs{};
    bool blank = false;  // an atom:Blank, as older hosts write objects
};

// The host's buffer for the time port: one block's atom sequence, events in frame order.
class TimeSequence {
public:
    explicit TimeSequence(std::size_t capacity = 1 << 16);
    void clear();  // an empty sequence, as a host leaves it for a block with nothing to say
    void add(int64_t frame, const PositionEvent& position);
    // Any event at all, for hostile hosts: its type, and `size` bytes of body.
    void addRaw(int64_t frame, LV2_URID type, const void* body, uint32_t size);
    // The sequence's own header, for hosts that write a wrong one.
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(buffer.data()); }
    std::size_t capacity() const { return buffer.size() * sizeof(uint64_t); }

private:
    unsigned char* end();
    void grow(uint32_t bytes);
    std::vector<uint64_t> buffer;  // 8-byte aligned, as atoms are
};

// One instance, cleaned up (after a deactivate when active) at the end of its scope.
class Instance {
public:
    explicit Instance(double sampleRate, HostFeatures features = HostFeatures::uridMap);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void connect(uint32_t port, void* data) { lilv_instance_connect_port(instance, port, data); }
    void activate();
    void deactivate();
    void run(uint32_t frames) { lilv_instance_run(instance, frames); }

    const LV2_Descriptor* descriptor() const { return lilv_instance_get_descriptor(instance); }
    LV2_Handle handle() const { return lilv_instance_get_handle(instance); }

private:
    LilvInstance* instance;
    bool active = false;
};

// An instance with a host's buffers connected: one control value per parameter and two output
// channels of up to `maxFrames`; the inputs share the output buffers, as in-place hosts run.
class Rig {
public:
    Rig(double sampleRate, uint32_t maxFrames);

    Instance& instance() { return plugin_; }
    float& control(ParameterId id) { return controls_[indexOf(id)]; }
    float& enabled() { return enabled_; }   // starts at 1, playing
    float& follow() { return follow_; }     // starts at 1, following the host
    TimeSequence& time() { return time_; }  // this block's events; emptied by each run
    void setControls(const std::array<float, kParameterCount>& values) { controls_ = values; }
    void activate() { plugin_.activate(); }
    void deactivate() { plugin_.deactivate(); }

    // Runs one block of `frames` (at most maxFrames) and leaves its samples in left()/right().
    // In place, these are also the input the plug-in passes through while disabled.
    void run(uint32_t frames);
    const float* left() const { return left_.data(); }
    const float* right() const { return right_.data(); }
    float* left() { return left_.data(); }
    float* right() { return right_.data(); }

private:
    Instance plugin_;
    std::array<float, kParameterCount> controls_;
    float enabled_ = 1.0f;
    float follow_ = 1.0f;
    TimeSequence time_;
    std::vector<float> left_, right_;
};

using test::StereoSamples;

// The engine as the plug-in should drive it: reset drawing its seeds from the C library's
// generator (seed it as before the plug-in's reset and the seeds agree), each block planned at the
// rate the engine may use, single precision with the noise in double arithmetic.
class ReferenceClock {
public:
    explicit ReferenceClock(double sampleRate) : rate(usableSampleRate(sampleRate)) {
        resetClockState(state);
    }
    void reset() {
        resetClockState(state);
        resetFollowClock(follow);
    }
    void render(const ClockSettings& settings, uint32_t frames, StereoSamples& out);
    // Frames under the host's time, `time` holding at the first of them.
    void renderFollowing(const ClockSettings& settings, const HostTime& time, uint32_t frames,
                         StereoSamples& out);
    const ClockState& clockState() const { return state; }

private:
    double rate;
    ClockState state{};
    FollowClock follow{};
    std::vector<float> left, right;
};

}  // namespace tw3::lv2host
