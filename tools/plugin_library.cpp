#include "tools/plugin_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tw3::render {

PluginLibrary::PluginLibrary(const std::string& path) : filePath(path) {
    // dlopen's own message for a missing file is cryptic; say it plainly first.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw PluginLoadError("cannot open plug-in " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw PluginLoadError("cannot open plug-in " + path + ": not a regular file");
    }
    // A path without a slash would make dlopen search the library path instead of this file.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_LOCAL keeps the plug-in's symbols to itself, as hosts do.
    handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        throw PluginLoadError("cannot load " + path + " as a plug-in library: " +
                              (reason != nullptr ? reason : "unknown reason"));
    }
    void* symbol = dlsym(handle, "VSTPluginMain");
    if (symbol == nullptr) symbol = dlsym(handle, "main");
    if (symbol == nullptr) {
        dlclose(handle);
        handle = nullptr;
        throw PluginLoadError(path +
                              " is not a VST 2.4 plug-in: it exports no VSTPluginMain entry");
    }
    // POSIX guarantees that an object pointer from dlsym converts to a function pointer.
    entryPoint = reinterpret_cast<VstPluginMainProc>(symbol);
}

PluginLibrary::~PluginLibrary() {
    if (handle != nullptr) dlclose(handle);
}

}  // namespace tw3::render
