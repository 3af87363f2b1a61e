#include "tests/vst/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/output_dither.h"

namespace vsttest {

std::string pluginPath() {
    const char* overridePath = std::getenv("TW3_VST_PLUGIN");
    if (overridePath != nullptr && overridePath[0] != '\0') return overridePath;
    return TW3_VST_PLUGIN_PATH;
}

const PluginLibrary& pluginLibrary() {
    static const PluginLibrary library(pluginPath());
    return library;
}

VstPluginMainProc pluginEntry() { return pluginLibrary().entry("VSTPluginMain"); }

std::vector<VstInt32>& hostRequests() {
    static std::vector<VstInt32> requests;
    return requests;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    hostRequests().push_back(opcode);
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

Effect::Effect() {
    const VstPluginMainProc entry = pluginEntry();
    if (entry == nullptr) {
        ADD_FAILURE() << "no VSTPluginMain in " << pluginPath() << ": "
                      << pluginLibrary().loadError();
        return;
    }
    effect = entry(&hostCallback);
    if (effect == nullptr) ADD_FAILURE() << "the entry created no instance";
}

Effect::~Effect() {
    if (effect != nullptr) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Effect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                           float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Effect::setParameter(VstInt32 index, float value) const {
    effect->setParameter(effect, index, value);
}

float Effect::getParameter(VstInt32 index) const { return effect->getParameter(effect, index); }

std::vector<double> Effect::renderDouble(std::size_t frames, VstInt32 blockSize) const {
    std::vector<double> left(frames), right(frames);
    for (std::size_t done = 0; done < frames;) {
        const auto block = static_cast<VstInt32>(
            std::min<std::size_t>(static_cast<std::size_t>(blockSize), frames - done));
        double* outputs[2] = {left.data() + done, right.data() + done};
        effect->processDoubleReplacing(effect, nullptr, outputs, block);
        done += static_cast<std::size_t>(block);
    }
    EXPECT_EQ(left, right) << "double precision writes one click to both channels";
    return left;
}

void Effect::renderFloat(std::size_t frames, VstInt32 blockSize, std::vector<float>& left,
                         std::vector<float>& right) const {
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    for (std::size_t done = 0; done < frames;) {
        const auto block = static_cast<VstInt32>(
            std::min<std::size_t>(static_cast<std::size_t>(blockSize), frames - done));
        float* outputs[2] = {left.data() + done, right.data() + done};
        effect->processReplacing(effect, nullptr, outputs, block);
        done += static_cast<std::size_t>(block);
    }
}

std::string HostText::text() const {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

bool HostText::untouched() const {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == kUntouched; });
}

bool HostText::writtenLimited(const std::string& expected, std::size_t limit) const {
    if (expected.size() > limit || limit + 1 >= bytes.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char want = i < expected.size() ? expected[i] : i <= limit ? '\0' : kUntouched;
        if (bytes[i] != want) return false;
    }
    return true;
}

ReferenceEngine::ReferenceEngine() : state() { tw3::resetClockState(state); }

std::vector<double> ReferenceEngine::render(const tw3::ClockSettings& settings, double sampleRate,
                                            std::size_t frames, std::size_t blockSize) {
    std::vector<double> left(frames), right(frames);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t block = std::min(blockSize, frames - done);
        const tw3::BlockPlan plan = tw3::planBlock(state, settings, sampleRate);
        tw3::renderClockBlock(state, plan, left.data() + done, right.data() + done,
                              static_cast<uint32_t>(block));
        done += block;
    }
    return left;
}

std::vector<double> referenceClick(const tw3::ClockSettings& settings, double sampleRate,
                                   std::size_t frames, std::size_t blockSize) {
    return ReferenceEngine().render(settings, sampleRate, frames, blockSize);
}

tw3::ClockSettings initialSettings() {
    return tw3::ClockSettings{
        .tempo = 80, .countIndex = 6, .tuple = 3.0, .triplet = false, .flavor = 0.5};
}

}  // namespace vsttest
