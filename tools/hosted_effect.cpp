/*
 * Creates a plug-in instance, queries it and drives it through the function pointers of its
 * AEffect. The constructor takes the record through the entry, the checks, the context and
 * effOpen; a render then runs prepare, switchOn, process for each block and switchOff. prepare
 * builds silent inputs for one precision only, and the process overload of that same precision
 * reads them, so the two must match. The HostContext is owned here and is what the callback reads
 * while the effect lives.
 */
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
    : context(std::make_unique<HostContext>()) {
    // The entry may call back before there is an AEffect to attach a context to, so the context is
    // pending for just this call.
    setPendingHostContext(context.get());
    AEffect* created = library.entry()(&hostCallback);
    setPendingHostContext(nullptr);
    if (created == nullptr) {
        throw PluginLoadError(library.path() + ": the plug-in's entry returned no effect");
    }
    // Without the magic number the other fields cannot be taken for those of an AEffect, so not
    // even effClose is sent.
    if (created->magic != kEffectMagic || created->dispatcher == nullptr) {
        throw PluginLoadError(library.path() + " is not a VST 2.4 plug-in: its entry returned " +
                              "a record without the VST magic number");
    }
    if (created->numInputs < 0 || created->numInputs > kMaxChannels || created->numOutputs < 1 ||
        created->numOutputs > kMaxChannels || created->numParams < 0) {
        // A constructor that throws never reaches the destructor, so the effect is closed here,
        // through `created` because `effect` is still null.
        created->dispatcher(created, effClose, 0, 0, nullptr, 0.0f);
        throw PluginLoadError(library.path() + ": the effect reports an unusable channel or " +
                              "parameter count");
    }
    effect = created;
    // Comes before effOpen: the pending context is already cleared, so a plug-in that asks for the
    // rate while opening finds it only through this link.
    attachHostContext(effect, context.get());
    dispatch(effOpen);
}

// The members are destroyed after this body, so the context can still answer callbacks made during
// effClose.
HostedEffect::~HostedEffect() {
    if (switchedOn) switchOff();
    dispatch(effClose);
}

VstIntPtr HostedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string HostedEffect::queryText(VstInt32 opcode, VstInt32 index) const {
    std::array<char, kTextBufferSize> text{};
    dispatch(opcode, index, 0, text.data());
    // The buffer starts zeroed, so a plug-in that writes nothing yields an empty text; this last
    // zero ends a text that filled the buffer.
    text.back() = '\0';
    return std::string(text.data());
}

std::string HostedEffect::effectName() const { return queryText(effGetEffectName, 0); }
std::string HostedEffect::vendorString() const { return queryText(effGetVendorString, 0); }
std::string HostedEffect::productString() const { return queryText(effGetProductString, 0); }

bool HostedEffect::canRender(Precision precision) const {
    const VstInt32 flag =
        precision == Precision::Double ? effFlagsCanDoubleReplacing : effFlagsCanReplacing;
    const bool hasCall = precision == Precision::Double ? effect->processDoubleReplacing != nullptr
                                                        : effect->processReplacing != nullptr;
    // The flag alone is not enough, since process calls the pointer without a check.
    return (effect->flags & flag) != 0 && hasCall;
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

float HostedEffect::parameter(VstInt32 index) const { return effect->getParameter(effect, index); }

void HostedEffect::setParameter(VstInt32 index, float value) {
    effect->setParameter(effect, index, value);
}

VstInt32 HostedEffect::findParameter(const std::string& name) const {
    for (VstInt32 i = 0; i < numParams(); ++i) {
        // The match is exact, case included, and the lowest index wins when names repeat.
        if (parameterName(i) == name) return i;
    }
    return -1;
}

void HostedEffect::prepare(double sampleRate, VstInt32 blockSize, Precision precision) {
    // The context changes before the dispatches, so a plug-in that asks the host during one of
    // them gets the new rate and block size.
    context->sampleRate = sampleRate;
    context->blockSize = blockSize;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effSetProcessPrecision, 0,
             precision == Precision::Double ? kVstProcessPrecision64 : kVstProcessPrecision32);

    const auto inputs = static_cast<std::size_t>(numInputs());
    const auto frames = static_cast<std::size_t>(blockSize);
    if (precision == Precision::Double) {
        silentDouble.assign(frames * (inputs > 0 ? inputs : 1), 0.0);
        doubleInputs.resize(inputs);
        // The inputs lie end to end in one vector: with 2 inputs of 512 frames, input 1 starts at
        // sample 512. assign may move the storage, so these pointers are rebuilt on each prepare.
        for (std::size_t c = 0; c < inputs; ++c) doubleInputs[c] = &silentDouble[c * frames];
    } else {
        silentFloat.assign(frames * (inputs > 0 ? inputs : 1), 0.0f);
        floatInputs.resize(inputs);
        for (std::size_t c = 0; c < inputs; ++c) floatInputs[c] = &silentFloat[c * frames];
    }
}

void HostedEffect::switchOn() {
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    switchedOn = true;
}

void HostedEffect::switchOff() {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    switchedOn = false;
}

void HostedEffect::process(float* const* outputs, VstInt32 frames) {
    // The plug-in may write to an input buffer it thinks it owns; keep them silent every block.
    std::fill(silentFloat.begin(), silentFloat.end(), 0.0f);
    // processReplacing takes a table of non-const pointers, so the caller's table is copied; the
    // samples still land directly in the caller's buffers.
    floatOutputs.assign(outputs, outputs + numOutputs());
    effect->processReplacing(effect, floatInputs.data(), floatOutputs.data(), frames);
}

void HostedEffect::process(double* const* outputs, VstInt32 frames) {
    std::fill(silentDouble.begin(), silentDouble.end(), 0.0);
    doubleOutputs.assign(outputs, outputs + numOutputs());
    effect->processDoubleReplacing(effect, doubleInputs.data(), doubleOutputs.data(), frames);
}

}  // namespace tw3::render
