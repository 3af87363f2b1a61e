/*
 * Wraps the AEffect that the entry returns and forwards each call through its function pointers.
 * The forwarding calls do not check for a null effect, so callers test the instance first. A
 * session runs start, then processing, then stop; the destructor closes the effect.
 */
#include "vst_harness/instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tw3::vsthost {

Instance::Instance(VstPluginMainProc entry, audioMasterCallback host) {
    if (entry == nullptr) {
        // The load error is empty when the binary opened but lacks the entry, and the message then
        // ends after the colon.
        whyNone = "no VSTPluginMain in " + pluginPath() + ": " + pluginLibrary().loadError();
        return;
    }
    effect = entry(host);
    if (effect == nullptr) whyNone = "the entry created no instance";
}

Instance::~Instance() {
    // effClose makes the plug-in free its AEffect, so the pointer is dead afterwards.
    if (effect != nullptr) dispatch(effClose);
}

VstIntPtr Instance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Instance::setParameter(VstInt32 index, float value) const {
    effect->setParameter(effect, index, value);
}

float Instance::getParameter(VstInt32 index) const { return effect->getParameter(effect, index); }

void Instance::start(float sampleRate, VstInt32 maxBlock) const {
    dispatch(effOpen);
    // Rate and block size are set while the effect is still suspended; the rate travels in opt,
    // the size in value.
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, maxBlock);
    dispatch(effMainsChanged, 0, 1);
}

void Instance::stop() const { dispatch(effMainsChanged, 0, 0); }

void Instance::process(float** outputs, VstInt32 frames, float** inputs) const {
    effect->processReplacing(effect, inputs, outputs, frames);
}

void Instance::process(double** outputs, VstInt32 frames, double** inputs) const {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

void Instance::accumulate(float** outputs, VstInt32 frames, float** inputs) const {
    effect->process(effect, inputs, outputs, frames);
}

template <typename Sample>
Channels<Sample> Instance::render(std::size_t frames, VstInt32 blockSize) const {
    Channels<Sample> out{std::vector<Sample>(frames), std::vector<Sample>(frames)};
    // The last block takes what is left: 1000 frames in blocks of 512 run as 512 and 488. A
    // blockSize of 0 would never advance.
    for (std::size_t done = 0; done < frames;) {
        const auto block = static_cast<VstInt32>(
            std::min<std::size_t>(static_cast<std::size_t>(blockSize), frames - done));
        Sample* outputs[2] = {out.left.data() + done, out.right.data() + done};
        process(outputs, block);
        done += static_cast<std::size_t>(block);
    }
    return out;
}

// The template's body is in this source file, so both precisions are instantiated here for other
// files to link against.
template Channels<float> Instance::render<float>(std::size_t, VstInt32) const;
template Channels<double> Instance::render<double>(std::size_t, VstInt32) const;

RequiredInstance::RequiredInstance(audioMasterCallback host)
    : Instance(requirePluginEntry(), host) {
    if (get() == nullptr || get()->magic != kEffectMagic) {
        std::fprintf(stderr, "%s: the entry gave no effect\n", pluginPath().c_str());
        std::abort();
    }
}

}  // namespace tw3::vsthost
