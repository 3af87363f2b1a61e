#pragma once

// One plug-in instance, made through the plug-in's entry and driven only through its AEffect, as
// a host drives it. Closed with effClose at the end of its scope.

#include <cstddef>
#include <string>
#include <vector>

#include "aeffect.h"
#include "vst_harness/host_callbacks.h"
#include "vst_harness/plugin_under_test.h"

namespace tw3::vsthost {

// Both output channels of a render.
template <typename Sample>
struct Channels {
    std::vector<Sample> left;
    std::vector<Sample> right;
};

class Instance {
public:
    // An instance from `entry`, which asks `host`. With no entry, or an entry that gives no
    // effect, get() is null and problem() says why.
    explicit Instance(VstPluginMainProc entry = pluginEntry(),
                      audioMasterCallback host = &quietHost);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    AEffect* get() const { return effect; }
    AEffect* operator->() const { return effect; }
    explicit operator bool() const { return effect != nullptr; }
    const std::string& problem() const { return whyNone; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;
    void setParameter(VstInt32 index, float value) const;
    float getParameter(VstInt32 index) const;

    // The usual start of a host's session: open, sample rate, largest block, resume.
    void start(float sampleRate, VstInt32 maxBlock) const;
    // Suspends the effect (effMainsChanged 0).
    void stop() const;

    // One replacing call in the outputs' precision; the inputs default to none.
    void process(float** outputs, VstInt32 frames, float** inputs = nullptr) const;
    void process(double** outputs, VstInt32 frames, double** inputs = nullptr) const;
    // One call of the accumulating process, which older hosts use to mix into their buffers.
    void accumulate(float** outputs, VstInt32 frames, float** inputs = nullptr) const;

    // Renders `frames` frames in blocks of `blockSize` through the replacing call of the
    // precision asked, into fresh buffers.
    template <typename Sample>
    Channels<Sample> render(std::size_t frames, VstInt32 blockSize) const;

private:
    AEffect* effect = nullptr;
    std::string whyNone;
};

// The plug-in under test, or the end of the process with a message: for programs that cannot go
// on without it (fuzzers, benchmarks, long runs).
class RequiredInstance : public Instance {
public:
    explicit RequiredInstance(audioMasterCallback host = &quietHost);
};

}  // namespace tw3::vsthost
