#pragma once

// The VST plug-in as a host holds it: the binary opened with dlopen, instances made through its
// exported entry and driven only through their AEffect. Shared by the reliability tests, the
// fuzz target and the soak benchmark.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vst/sdk/aeffect.h"

namespace tw3::reliability {

// A 2.4 host that answers its version and 0 to everything else.
inline VstIntPtr VSTCALLBACK quietHostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr,
                                               void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The plug-in binary: $TW3_VST_PLUGIN when set, else the path the build passes in. Opened once
// per process and kept open, as hosts do; a binary that cannot be opened ends the process.
inline VstPluginMainProc vstPluginEntry(const char* builtPath) {
    static VstPluginMainProc entry = [builtPath] {
        const char* path = std::getenv("TW3_VST_PLUGIN");
        if (path == nullptr) path = builtPath;
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "cannot open %s: %s\n", path, dlerror());
            std::abort();
        }
        void* symbol = dlsym(library, "VSTPluginMain");
        if (symbol == nullptr) {
            std::fprintf(stderr, "%s exports no VSTPluginMain\n", path);
            std::abort();
        }
        VstPluginMainProc proc = nullptr;
        std::memcpy(&proc, &symbol, sizeof(proc));
        return proc;
    }();
    return entry;
}

// One instance, closed with effClose when it goes.
class VstInstance {
public:
    explicit VstInstance(const char* builtPath)
        : effect_(vstPluginEntry(builtPath)(&quietHostCallback)) {
        if (effect_ == nullptr || effect_->magic != kEffectMagic) {
            std::fprintf(stderr, "the entry gave no effect\n");
            std::abort();
        }
    }
    ~VstInstance() { dispatch(effClose); }
    VstInstance(const VstInstance&) = delete;
    VstInstance& operator=(const VstInstance&) = delete;

    AEffect* effect() const { return effect_; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    void setParameter(VstInt32 index, float value) const {
        effect_->setParameter(effect_, index, value);
    }
    float getParameter(VstInt32 index) const { return effect_->getParameter(effect_, index); }
    void process(float** outputs, VstInt32 frames) const {
        effect_->processReplacing(effect_, outputs, outputs, frames);
    }
    void process(double** outputs, VstInt32 frames) const {
        effect_->processDoubleReplacing(effect_, outputs, outputs, frames);
    }
    // The usual start of a host's session: rate, largest block, resume.
    void start(float sampleRate, VstInt32 maxBlock) const {
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        dispatch(effSetBlockSize, 0, maxBlock);
        dispatch(effMainsChanged, 0, 1);
    }

private:
    AEffect* effect_;
};

}  // namespace tw3::reliability
