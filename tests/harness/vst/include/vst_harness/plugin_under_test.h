#pragma once

// The plug-in this build made, opened once per process and kept open, as hosts keep a binary.

#include <string>

#include "aeffect.h"
#include "vst_harness/plugin_library.h"

namespace tw3::vsthost {

// $TW3_VST_PLUGIN when set, else the plug-in the build made.
std::string pluginPath();

const PluginLibrary& pluginLibrary();

// Its VSTPluginMain, or null when the binary did not open or exports none.
VstPluginMainProc pluginEntry();

// The same, or the end of the process with a message saying why: for programs that cannot go on
// without the plug-in (fuzzers, benchmarks, long runs).
VstPluginMainProc requirePluginEntry();

}  // namespace tw3::vsthost
