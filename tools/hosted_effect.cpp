#include "tools/hosted_effect.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tw3::render {
namespace {

// Far above what the interface allows for any text (64): a plug-in that overruns the limit a
// little still lands inside the buffer.
constexpr std::size_t kTextBufferSize = 256;

// More channels than any effect of this kind has; a record claiming more is broken.
constexpr VstInt32 kMaxChannels = 64;

}  // namespace

HostedEffect::HostedEffect(const PluginLibrary& library)
    : context_(std::make_unique<HostContext>()) {
    setPendingHostContext(context_.get());
    AEffect* effect = library.entry()(&hostCallback);
    setPendingHostContext(nullptr);
    if (effect == nullptr) {
        throw PluginLoadError(library.path() + ": the plug-in's entry returned no effect");
    }
    if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) {
        throw PluginLoadError(library.path() + " is not a VST 2.4 plug-in: its entry returned " +
                              "a record without the VST magic number");
    }
    if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 1 ||
        effect->numOutputs > kMaxChannels || effect->numParams < 0) {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        throw PluginLoadError(library.path() + ": the effect reports an unusable channel or " +
                              "parameter count");
    }
    effect_ = effect;
    attachHostContext(effect_, context_.get());
    dispatch(effOpen);
}

HostedEffect::~HostedEffect() {
    if (on_) switchOff();
    dispatch(effClose);
}

VstIntPtr HostedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string HostedEffect::queryText(VstInt32 opcode, VstInt32 index) const {
    std::array<char, kTextBufferSize> text{};
    dispatch(opcode, index, 0, text.data());
    text.back() = '\0';
    return std::string(text.data());
}

std::string HostedEffect::effectName() const { return queryText(effGetEffectName, 0); }
std::string HostedEffect::vendorString() const { return queryText(effGetVendorString, 0); }
std::string HostedEffect::productString() const { return queryText(effGetProductString, 0); }

bool HostedEffect::canRender(Precision precision) const {
    const VstInt32 flag =
        precision == Precision::Double ? effFlagsCanDoubleReplacing : effFlagsCanReplacing;
    const bool hasCall = precision == Precision::Double ? effect_->processDoubleReplacing != nullptr
                                                        : effect_->processReplacing != nullptr;
    return (effect_->flags & flag) != 0 && hasCall;
}

std::string HostedEffect::parameterName(VstInt32 index) const {
    return queryText(effGetParamName, index);
}
std::string HostedEffect::parameterDisplay(VstInt32 index) const {
    return queryText(effGetParamDisplay, index);
}
std::string HostedEffect::parameterLabel(VstInt32 index) const {
    return queryText(effGetParamLabel, index);
}

float HostedEffect::parameter(VstInt32 index) const {
    return effect_->getParameter(effect_, index);
}

void HostedEffect::setParameter(VstInt32 index, float value) {
    effect_->setParameter(effect_, index, value);
}

VstInt32 HostedEffect::findParameter(const std::string& name) const {
    for (VstInt32 i = 0; i < numParams(); ++i) {
        if (parameterName(i) == name) return i;
    }
    return -1;
}

void HostedEffect::prepare(double sampleRate, VstInt32 blockSize, Precision precision) {
    context_->sampleRate = sampleRate;
    context_->blockSize = blockSize;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effSetProcessPrecision, 0,
             precision == Precision::Double ? kVstProcessPrecision64 : kVstProcessPrecision32);

    const auto inputs = static_cast<std::size_t>(numInputs());
    const auto frames = static_cast<std::size_t>(blockSize);
    if (precision == Precision::Double) {
        silentDouble_.assign(frames * (inputs > 0 ? inputs : 1), 0.0);
        doubleInputs_.resize(inputs);
        for (std::size_t c = 0; c < inputs; ++c) doubleInputs_[c] = &silentDouble_[c * frames];
    } else {
        silentFloat_.assign(frames * (inputs > 0 ? inputs : 1), 0.0f);
        floatInputs_.resize(inputs);
        for (std::size_t c = 0; c < inputs; ++c) floatInputs_[c] = &silentFloat_[c * frames];
    }
}

void HostedEffect::switchOn() {
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    on_ = true;
}

void HostedEffect::switchOff() {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    on_ = false;
}

void HostedEffect::process(float* const* outputs, VstInt32 frames) {
    // The plug-in may write to an input buffer it thinks it owns; keep them silent every block.
    std::fill(silentFloat_.begin(), silentFloat_.end(), 0.0f);
    floatOutputs_.assign(outputs, outputs + numOutputs());
    effect_->processReplacing(effect_, floatInputs_.data(), floatOutputs_.data(), frames);
}

void HostedEffect::process(double* const* outputs, VstInt32 frames) {
    std::fill(silentDouble_.begin(), silentDouble_.end(), 0.0);
    doubleOutputs_.assign(outputs, outputs + numOutputs());
    effect_->processDoubleReplacing(effect_, doubleInputs_.data(), doubleOutputs_.data(), frames);
}

}  // namespace tw3::render
