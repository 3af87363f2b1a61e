#pragma once

// A plug-in binary opened the way a host opens one: dlopen/dlsym on POSIX systems,
// LoadLibraryA/GetProcAddress on Windows. Nothing of the plug-in is linked in.

#include <string>

#include "aeffect.h"

namespace tw3::vsthost {

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    // Closes the library; every instance made from it must be closed first.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isOpen() const { return handle != nullptr; }
    const std::string& path() const { return filePath; }
    // Why the library did not open, in the system's words; empty when it did.
    const std::string& loadError() const { return error; }

    // The exported entry of that name, or null.
    VstPluginMainProc entry(const char* name) const;

private:
    std::string filePath;
    void* handle = nullptr;
    std::string error;
};

}  // namespace tw3::vsthost
