/*
 * Resolves the plug-in's path and opens the binary on first use, in a function-local static that
 * lives until the process exits. Both entry functions look the symbol up in that one library; the
 * requiring one aborts where the other returns null.
 */
#include "vst_harness/plugin_under_test.h"

#include <cstdio>
#include <cstdlib>

#include "test_support/built_plugin.h"

namespace tw3::vsthost {

std::string pluginPath() {
    return test::builtPluginPath(TW3_VST_PLUGIN_PATH, TW3_VST_PLUGIN_PATH_ENV);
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
