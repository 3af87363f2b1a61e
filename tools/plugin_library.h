#pragma once

// A VST 2.4 plug-in binary opened the way a host opens one: the shared library, and the entry it
// exports. Closing the library is left to the destructor, after every effect from it is closed.

#include <stdexcept>
#include <string>

#include "vst/sdk/aeffect.h"

namespace tw3::render {

// The file could not be loaded, or it is not a VST 2.4 plug-in.
class PluginLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginLibrary {
public:
    // Opens the library and finds its entry (VSTPluginMain, else the old name main).
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    VstPluginMainProc entry() const { return entryPoint; }
    const std::string& path() const { return filePath; }

private:
    std::string filePath;
    void* handle = nullptr;
    VstPluginMainProc entryPoint = nullptr;
};

}  // namespace tw3::render
