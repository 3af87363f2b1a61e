#pragma once

// Opens a plug-in binary and finds its exported entry the way a host does: dlopen/dlsym on POSIX
// systems, LoadLibraryA/GetProcAddress on Windows. Nothing of the plug-in is linked in.

#include <cstring>
#include <string>

#include "vst/sdk/aeffect.h"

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

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path) {
#if defined(_WIN32)
        handle = LoadLibraryA(path.c_str());
        if (handle == nullptr)
            error = "LoadLibraryA failed, error " + std::to_string(GetLastError());
#else
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) error = dlerror();
#endif
    }

    ~PluginLibrary() {
        if (handle == nullptr) return;
#if defined(_WIN32)
        FreeLibrary(handle);
#else
        dlclose(handle);
#endif
    }

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isOpen() const { return handle != nullptr; }
    const std::string& loadError() const { return error; }

    // The exported function of that name, or null.
    VstPluginMainProc entry(const char* name) const {
        if (handle == nullptr) return nullptr;
        VstPluginMainProc proc = nullptr;
#if defined(_WIN32)
        FARPROC found = GetProcAddress(handle, name);
        static_assert(sizeof(found) == sizeof(proc));
        std::memcpy(&proc, &found, sizeof(proc));
#else
        void* found = dlsym(handle, name);
        static_assert(sizeof(found) == sizeof(proc));
        std::memcpy(&proc, &found, sizeof(proc));
#endif
        return proc;
    }

private:
#if defined(_WIN32)
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    std::string error;
};
