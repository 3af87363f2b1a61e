#include "vst_harness/plugin_under_test.h"

#include <cstdio>
#include <cstdlib>

namespace tw3::vsthost {

std::string pluginPath() {
    const char* overridePath = std::getenv("TW3_VST_PLUGIN");
    if (overridePath != nullptr && overridePath[0] != '\0') return overridePath;
    return TW3_VST_PLUGIN_PATH;
}

const PluginLibrary& pluginLibrary() {
    static const PluginLibrary library(pluginPath());
    return library;
}

VstPluginMainProc pluginEntry() { return pluginLibrary().entry("VSTPluginMain"); }

VstPluginMainProc requirePluginEntry() {
    const VstPluginMainProc entry = pluginEntry();
    if (entry == nullptr) {
        std::fprintf(stderr, "no VSTPluginMain in %s: %s\n", pluginPath().c_str(),
                     pluginLibrary().loadError().c_str());
        std::abort();
    }
    return entry;
}

}  // namespace tw3::vsthost
