#include "vst/tockwhirl3.h"

#include <new>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/normalised_display.h"
#include "engine/normalised_parameters.h"
#include "engine/output_dither.h"
#include "vst/sdk/vst_strings.h"

using namespace tw3;

namespace {

static_assert(std::atomic<float>::is_always_lock_free, "parameter values must not take a lock");
static_assert(kParameterTextLength == kVstMaxParamStrLen,
              "displays and labels fill a host's buffer");

constexpr VstInt32 kNumPrograms = 0;

}  // namespace

Tockwhirl3::Tockwhirl3(audioMasterCallback host)
    : AudioEffectX(host, kNumPrograms, static_cast<VstInt32>(kParameterCount)),
      A(declarationOf(ParameterId::tempo).normalisedInitial),
      B(declarationOf(ParameterId::count).normalisedInitial),
      C(declarationOf(ParameterId::tuple).normalisedInitial),
      D(declarationOf(ParameterId::triplet).normalisedInitial),
      E(declarationOf(ParameterId::flavor).normalisedInitial) {
    tw3::resetClockState(clockState);
    canDoStrings.insert("plugAsChannelInsert");
    canDoStrings.insert("plugAsSend");
    canDoStrings.insert("x2in2out");
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCharCode('t', 'w', 'h', '3'));
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    vst_strncpy(programName, "Default", kVstMaxProgNameLen);
}

Tockwhirl3::~Tockwhirl3() = default;

template <typename Sample>
void Tockwhirl3::render(Sample** outputs, VstInt32 sampleFrames) {
    const tw3::ClockSettings settings = clockSettingsFromNormalised(
        {A.load(std::memory_order_relaxed), B.load(std::memory_order_relaxed),
         C.load(std::memory_order_relaxed), D.load(std::memory_order_relaxed),
         E.load(std::memory_order_relaxed)});
    const double rate = tw3::usableSampleRate(static_cast<double>(getSampleRate()));
    // Planned even for an empty block: it keeps the tone search and the pulse tables current.
    const tw3::BlockPlan plan = tw3::planBlock(clockState, settings, rate);
    if (sampleFrames <= 0 || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        return;
    }
    tw3::renderClockBlock(clockState, plan, outputs[0], outputs[1],
                          static_cast<uint32_t>(sampleFrames));
}

void Tockwhirl3::processReplacing(float**, float** outputs, VstInt32 sampleFrames) {
    render(outputs, sampleFrames);
}

void Tockwhirl3::processDoubleReplacing(double**, double** outputs, VstInt32 sampleFrames) {
    render(outputs, sampleFrames);
}

void Tockwhirl3::setParameter(VstInt32 index, float value) {
    switch (index) {
        case 0: A.store(value, std::memory_order_relaxed); break;
        case 1: B.store(value, std::memory_order_relaxed); break;
        case 2: C.store(value, std::memory_order_relaxed); break;
        case 3: D.store(value, std::memory_order_relaxed); break;
        case 4: E.store(value, std::memory_order_relaxed); break;
        default: break;
    }
}

float Tockwhirl3::getParameter(VstInt32 index) {
    switch (index) {
        case 0: return A.load(std::memory_order_relaxed);
        case 1: return B.load(std::memory_order_relaxed);
        case 2: return C.load(std::memory_order_relaxed);
        case 3: return D.load(std::memory_order_relaxed);
        case 4: return E.load(std::memory_order_relaxed);
        default: return 0.0f;
    }
}

float Tockwhirl3::usableValue(VstInt32 index) const {
    switch (index) {
        case 0: return usableNormalised(ParameterId::tempo, A.load(std::memory_order_relaxed));
        case 1: return usableNormalised(ParameterId::count, B.load(std::memory_order_relaxed));
        case 2: return usableNormalised(ParameterId::tuple, C.load(std::memory_order_relaxed));
        case 3: return usableNormalised(ParameterId::triplet, D.load(std::memory_order_relaxed));
        default: return usableNormalised(ParameterId::flavor, E.load(std::memory_order_relaxed));
    }
}

void Tockwhirl3::setProgramName(char* name) { vst_strncpy(programName, name, kVstMaxProgNameLen); }

void Tockwhirl3::getProgramName(char* name) { vst_strncpy(name, programName, kVstMaxProgNameLen); }

void Tockwhirl3::getParameterName(VstInt32 index, char* text) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    vst_strncpy(text, declarationOf(*id).name.data(), kVstMaxParamStrLen);
}

void Tockwhirl3::getParameterLabel(VstInt32 index, char* label) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    vst_strncpy(label, labelOf(*id, usableValue(index)).c_str(), kVstMaxParamStrLen);
}

void Tockwhirl3::getParameterDisplay(VstInt32 index, char* text) {
    const std::optional<ParameterId> id = parameterAt(index);
    if (!id) return;
    vst_strncpy(text, displayTextOf(*id, usableValue(index)).c_str(), kVstMaxParamStrLen);
}

VstInt32 Tockwhirl3::getChunk(void** data, bool) {
    if (data == nullptr) return 0;
    if (!chunkData) {
        chunkData.reset(new (std::nothrow) unsigned char[kChunkSize]);
        if (!chunkData) return 0;
    }
    const NormalisedValues values = {
        A.load(std::memory_order_relaxed), B.load(std::memory_order_relaxed),
        C.load(std::memory_order_relaxed), D.load(std::memory_order_relaxed),
        E.load(std::memory_order_relaxed)};
    writeStateChunk(values, chunkData.get());
    *data = chunkData.get();
    return kChunkSize;
}

VstInt32 Tockwhirl3::setChunk(void* data, VstInt32 byteSize, bool) {
    // A chunk too short to hold five values is not ours: leave everything as it is.
    if (data == nullptr || byteSize < kChunkSize) return 0;
    const NormalisedValues values = readStateChunk(static_cast<const unsigned char*>(data));
    A.store(values[0], std::memory_order_relaxed);
    B.store(values[1], std::memory_order_relaxed);
    C.store(values[2], std::memory_order_relaxed);
    D.store(values[3], std::memory_order_relaxed);
    E.store(values[4], std::memory_order_relaxed);
    return 0;
}

bool Tockwhirl3::getEffectName(char* name) {
    vst_strncpy(name, "Tockwhirl3", kVstMaxEffectNameLen);
    return true;
}

bool Tockwhirl3::getVendorString(char* text) {
    vst_strncpy(text, "larkwisper", kVstMaxVendorStrLen);
    return true;
}

bool Tockwhirl3::getProductString(char* text) {
    vst_strncpy(text, "larkwisper Tockwhirl3", kVstMaxProductStrLen);
    return true;
}

VstInt32 Tockwhirl3::getVendorVersion() { return 1000; }

VstInt32 Tockwhirl3::canDo(char* text) {
    if (text == nullptr) return -1;
    return canDoStrings.find(std::string_view(text)) != canDoStrings.end() ? 1 : -1;
}

VstPlugCategory Tockwhirl3::getPlugCategory() { return kPlugCategEffect; }
