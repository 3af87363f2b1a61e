#pragma once

// One effect instance driven through its AEffect alone, as a host drives it: identity queries,
// parameters with their names, displays and labels, and the life cycle around rendering.

#include <memory>
#include <string>
#include <vector>

#include "tools/host_callback.h"
#include "tools/plugin_library.h"
#include "vst/sdk/aeffect.h"

namespace tw3::render {

enum class Precision {
    Single,
    Double
};

class HostedEffect {
public:
    // Creates an instance through the library's entry and opens it (effOpen). Throws
    // PluginLoadError when the entry gives no effect or the record is not a VST 2.4 effect.
    explicit HostedEffect(const PluginLibrary& library);
    // Switches the effect off if it is on, then closes it (effClose), which deletes it.
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    std::string effectName() const;
    std::string vendorString() const;
    std::string productString() const;
    VstInt32 uniqueId() const { return effect->uniqueID; }
    VstInt32 numParams() const { return effect->numParams; }
    VstInt32 numInputs() const { return effect->numInputs; }
    VstInt32 numOutputs() const { return effect->numOutputs; }
    bool canRender(Precision precision) const;

    std::string parameterName(VstInt32 index) const;
    std::string parameterDisplay(VstInt32 index) const;
    std::string parameterLabel(VstInt32 index) const;
    float parameter(VstInt32 index) const;
    void setParameter(VstInt32 index, float value);
    // The parameter whose name is `name`, or -1.
    VstInt32 findParameter(const std::string& name) const;

    // Before switching on: the rate and largest block the host will use, and the precision.
    void prepare(double sampleRate, VstInt32 blockSize, Precision precision);
    void switchOn();   // effMainsChanged 1, then effStartProcess
    void switchOff();  // effStopProcess, then effMainsChanged 0

    // Renders `frames` (at most the prepared block size) into one buffer per output; the inputs
    // are silent.
    void process(float* const* outputs, VstInt32 frames);
    void process(double* const* outputs, VstInt32 frames);

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;
    std::string queryText(VstInt32 opcode, VstInt32 index) const;

    std::unique_ptr<HostContext> context;
    AEffect* effect = nullptr;
    bool switchedOn = false;
    std::vector<float> silentFloat;
    std::vector<double> silentDouble;
    std::vector<float*> floatInputs;
    std::vector<double*> doubleInputs;
    std::vector<float*> floatOutputs;
    std::vector<double*> doubleOutputs;
};

}  // namespace tw3::render
