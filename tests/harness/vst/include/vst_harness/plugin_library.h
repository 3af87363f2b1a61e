#pragma once

// A plug-in binary opened the way a host opens one (test_support's loader), and its VST entry
// looked up by name. Nothing of the plug-in is linked in.

#include <string>

#include "aeffect.h"
#include "test_support/shared_library.h"

namespace tw3::vsthost {

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path) : filePath(path), library(path) {}

    bool isOpen() const { return library.isOpen(); }
    const std::string& path() const { return filePath; }
    // Why the library did not open, in the system's words; empty when it did.
    const std::string& loadError() const { return library.loadError(); }

    // The exported entry of that name, or null.
    VstPluginMainProc entry(const char* name) const {
        return library.function<VstPluginMainProc>(name);
    }

private:
    std::string filePath;
    // Closes the binary last; every instance made from it must be closed first.
    test::SharedLibrary library;
};

}  // namespace tw3::vsthost
