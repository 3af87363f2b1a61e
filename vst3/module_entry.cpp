// The module's exported entries: the factory on every platform, and the load and unload calls
// each platform's hosts make around it. The plug-in keeps nothing per module, so those only say
// yes; hosts may call them more than once.

#include "vst3/factory.h"

#if defined(_WIN32)
#define TW3_VST3_EXPORT
#else
#define TW3_VST3_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TW3_VST3_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() noexcept;
#if defined(_WIN32)
TW3_VST3_EXPORT bool InitDll() noexcept;
TW3_VST3_EXPORT bool ExitDll() noexcept;
#else
TW3_VST3_EXPORT bool ModuleEntry(void*) noexcept;
TW3_VST3_EXPORT bool ModuleExit() noexcept;
#endif

Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() noexcept {
    return &tw3::vst3::moduleFactory();
}

#if defined(_WIN32)
bool InitDll() noexcept { return true; }
bool ExitDll() noexcept { return true; }
#else
bool ModuleEntry(void*) noexcept { return true; }
bool ModuleExit() noexcept { return true; }
#endif

}  // extern "C"
