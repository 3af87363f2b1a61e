#pragma once

// Where the tool looks for the plug-in when none is named.

#include <string>
#include <vector>

namespace tw3::render {

inline constexpr const char* kPluginFileName = "Tockwhirl3.so";

// The folders searched, in order: the one holding this program (the build puts the plug-in
// there), lib/vst beside its bin/ (a package), then each folder of $VST_PATH, ~/.vst,
// /usr/local/lib/vst and /usr/lib/vst.
std::vector<std::string> pluginSearchFolders();

// The first Tockwhirl3.so found in those folders, or empty.
std::string findDefaultPlugin();

}  // namespace tw3::render
