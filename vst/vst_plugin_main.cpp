// The library's one entry, called by the host once per instance. Hosts look it up as
// VSTPluginMain, older ones as main. On Windows the module-definition file adds the second name;
// on ELF targets the alias below does, so this file belongs to the plug-in alone and never to a
// program, which has a main of its own.

#include "vst/sdk/audio_effect.h"

#if defined(_WIN32)
#define TW3_VST_EXPORT
#else
#define TW3_VST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TW3_VST_EXPORT AEffect* VSTCALLBACK
VSTPluginMain(audioMasterCallback audioMaster) noexcept;

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) noexcept {
    // A host too old to answer the version question cannot drive a 2.4 effect.
    if (audioMaster == nullptr) return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

#if defined(__ELF__)
// The same function under the old name: an alias, not a second function.
extern "C" TW3_VST_EXPORT AEffect* VSTCALLBACK vstPluginMainAsMain(audioMasterCallback) noexcept
    __asm__("main") __attribute__((alias("VSTPluginMain")));
#endif
