#pragma once

// The click-track effect as a VST 2.4 host sees it: five normalised parameters, a 20-byte state
// chunk, one program name, and two process calls that run the clock engine on one running state.

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/clock_state.h"
#include "vst/sdk/audio_effect_x.h"
#include "engine/state_chunk.h"

class Tockwhirl3 final : public AudioEffectX {
public:
    explicit Tockwhirl3(audioMasterCallback host);
    ~Tockwhirl3() override;

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstPlugCategory getPlugCategory() override;

private:
    // Plans the block from the values as they stand at its start and renders it into the first
    // two outputs; the inputs are never read.
    template <typename Sample>
    void render(Sample** outputs, VstInt32 sampleFrames);

    // The stored value of parameter `index` (0..4), as usableNormalised makes it.
    float usableValue(VstInt32 index) const;

    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string, std::less<>> canDoStrings;
    // Written by the host on any thread, read once per process call: atomics keep that defined.
    // Relaxed order suffices, since each value stands alone and takes effect at the next call.
    std::atomic<float> A;
    std::atomic<float> B;
    std::atomic<float> C;
    std::atomic<float> D;
    std::atomic<float> E;
    tw3::ClockState clockState;
    std::unique_ptr<unsigned char[]> chunkData;  // the chunk last handed out, none before
};
