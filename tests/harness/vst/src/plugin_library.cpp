/*
 * Opens a binary with the system's loader, keeps the reason when that fails, and looks up entries
 * by name. Entries point into the binary, so they are valid only until the destructor closes it.
 */
#include "vst_harness/plugin_library.h"

#include <cstring>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tw3::vsthost {

PluginLibrary::PluginLibrary(const std::string& path) : filePath(path) {
#if defined(_WIN32)
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) error = "LoadLibraryA failed, error " + std::to_string(GetLastError());
#else
    // RTLD_LOCAL keeps the plug-in's symbols to itself, as hosts do.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror reports the latest failure and then clears it, so it is read at once.
    if (handle == nullptr) error = dlerror();
#endif
}

PluginLibrary::~PluginLibrary() {
    if (handle == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

VstPluginMainProc PluginLibrary::entry(const char* name) const {
    if (handle == nullptr) return nullptr;
    VstPluginMainProc proc = nullptr;
#if defined(_WIN32)
    const FARPROC found = GetProcAddress(static_cast<HMODULE>(handle), name);
#else
    void* const found = dlsym(handle, name);
#endif
    static_assert(sizeof(found) == sizeof(proc));
    // Copying the bytes avoids a cast between object and function pointers, which C++ supports
    // only conditionally; a null result stays null.
    std::memcpy(&proc, &found, sizeof(proc));
    return proc;
}

}  // namespace tw3::vsthost
