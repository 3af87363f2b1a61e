#pragma once

// A minimal host for the tests: it loads the built plug-in once, creates instances through the
// exported entry and talks to them only through the AEffect.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/clock_settings.h"
#include "engine/clock_state.h"
#include "tests/vst/plugin_library.h"
#include "vst/sdk/aeffect.h"

namespace vsttest {

// The plug-in binary: $TW3_VST_PLUGIN when set, else the path the build passes in.
std::string pluginPath();
const PluginLibrary& pluginLibrary();
VstPluginMainProc pluginEntry();

// A 2.4 host: answers 2400 to audioMasterVersion and 0 to everything else, and keeps a list of
// the opcodes it was asked.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt);
std::vector<VstInt32>& hostRequests();

// One plug-in instance, closed through effClose at the end of its scope.
class Effect {
public:
    Effect();
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    AEffect* get() const { return effect; }
    AEffect* operator->() const { return effect; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;
    void setParameter(VstInt32 index, float value) const;
    float getParameter(VstInt32 index) const;

    // Renders `frames` frames in blocks of `blockSize` and returns the left channel; the right
    // channel is checked to be identical (double precision carries no noise).
    std::vector<double> renderDouble(std::size_t frames, VstInt32 blockSize = 512) const;
    // Renders in single precision and returns both channels.
    void renderFloat(std::size_t frames, VstInt32 blockSize, std::vector<float>& left,
                     std::vector<float>& right) const;

private:
    AEffect* effect = nullptr;
};

// A host buffer prefilled with a marker byte, to see which bytes a text call wrote.
struct HostText {
    static constexpr char kUntouched = '\x5A';
    std::array<char, 96> bytes;
    HostText() { bytes.fill(kUntouched); }
    char* data() { return bytes.data(); }
    std::string text() const;  // up to the first NUL (or the whole buffer)
    bool untouched() const;    // no byte written
    // Written as a careful writer does: `expected`, NUL bytes up to and including position
    // `limit`, and nothing after.
    bool writtenLimited(const std::string& expected, std::size_t limit) const;
};

// The engine run directly, one state from a reset on: the double-precision click samples,
// block by block as a host would drive it.
class ReferenceEngine {
public:
    ReferenceEngine();
    std::vector<double> render(const tw3::ClockSettings& settings, double sampleRate,
                               std::size_t frames, std::size_t blockSize = 512);

private:
    tw3::ClockState state;
};

// `frames` frames of a fresh reference engine at fixed settings.
std::vector<double> referenceClick(const tw3::ClockSettings& settings, double sampleRate,
                                   std::size_t frames, std::size_t blockSize = 512);

// The settings the plug-in starts with.
tw3::ClockSettings initialSettings();

}  // namespace vsttest
