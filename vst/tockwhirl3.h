#pragma once

// The click-track effect as a VST 2.4 host sees it: five normalised parameters, a 20-byte state
// chunk, one program name, and three process calls that run the clock engine on one running
// state.

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/block_plan.h"
#include "engine/clock_state.h"
#include "engine/normalised_parameters.h"
#include "engine/parameters.h"
#include "vst/sdk/audio_effect_x.h"

namespace tw3::vst {

class Tockwhirl3 final : public AudioEffectX {
public:
    explicit Tockwhirl3(audioMasterCallback host);
    ~Tockwhirl3() override;

    // [audio thread] Adds the click to what the outputs hold.
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // [audio thread]
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // [audio thread]
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    // [any thread]
    void setParameter(VstInt32 index, float value) override;
    // [any thread]
    float getParameter(VstInt32 index) override;
    // [main thread]
    void setProgramName(char* name) override;
    // [main thread]
    void getProgramName(char* name) override;
    // [main thread]
    void getParameterLabel(VstInt32 index, char* label) override;
    // [main thread]
    void getParameterDisplay(VstInt32 index, char* text) override;
    // [main thread]
    void getParameterName(VstInt32 index, char* text) override;
    // [main thread]
    VstInt32 getChunk(void** data, bool isPreset) override;
    // [main thread]
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    // [main thread]
    bool getEffectName(char* name) override;
    // [main thread]
    bool getVendorString(char* text) override;
    // [main thread]
    bool getProductString(char* text) override;
    // [main thread]
    VstInt32 getVendorVersion() override;
    // [main thread]
    VstInt32 canDo(char* text) override;
    // [main thread]
    VstPlugCategory getPlugCategory() override;

private:
    // The stored value of one parameter, exactly as the host or a chunk left it.
    std::atomic<float>& valueOf(ParameterId id);
    const std::atomic<float>& valueOf(ParameterId id) const;
    NormalisedValues storedValues() const;
    void store(const NormalisedValues& values);
    // The stored value as usableNormalised makes it, for the display and the label.
    float usableValue(ParameterId id) const;

    // Plans the block from the values as they stand at its start. Runs for every process call,
    // an empty one too: it keeps the tone search and the pulse tables current.
    BlockPlan planNextBlock();
    // Renders the planned block into the first two outputs; the inputs are never read.
    template <typename Sample>
    void replace(Sample** outputs, VstInt32 sampleFrames);

    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string, std::less<>> canDoStrings;
    // Written by the host on any thread, read once per process call: atomics keep that defined.
    // Relaxed order suffices, since each value stands alone and takes effect at the next call.
    std::atomic<float> A;  // Tempo
    std::atomic<float> B;  // Count
    std::atomic<float> C;  // Tuple
    std::atomic<float> D;  // Triplet
    std::atomic<float> E;  // Flavor
    ClockState clockState;
    std::unique_ptr<unsigned char[]> chunkData;  // the chunk last handed out, none before
};

}  // namespace tw3::vst
