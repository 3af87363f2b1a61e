#pragma once

// The LV2 plug-in as a host holds it: the built bundle loaded into a lilv world, the plug-in found
// by its URI, instances made and their ports found by symbol, as hosts do. Shared by the host-style
// suite, the real-time test, the benchmark and the fuzz target; it knows no test framework.

#include <lilv/lilv.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clock_engine.h"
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
};
const PortIndices& ports();

// The port symbol hosts and sessions use for a parameter.
const char* symbolOf(ParameterId id);

// One instance, cleaned up (after a deactivate when active) at the end of its scope.
class Instance {
public:
    explicit Instance(double sampleRate);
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
    float& enabled() { return enabled_; }  // starts at 1, playing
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
    void reset() { resetClockState(state); }
    void render(const ClockSettings& settings, uint32_t frames, StereoSamples& out);
    const ClockState& clockState() const { return state; }

private:
    double rate;
    ClockState state{};
    std::vector<float> left, right;
};

}  // namespace tw3::lv2host
