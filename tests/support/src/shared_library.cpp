/*
 * Opens a dynamic library through the system's loader, looks names up in it and unloads it with
 * the object. The constructor leaves either a handle or an error text, and both the lookup and the
 * destructor test the handle first, so an object whose load failed can still be queried and
 * destroyed.
 */
#include "test_support/shared_library.h"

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

namespace tw3::test {

SharedLibrary::SharedLibrary(const std::string& path) {
#if defined(_WIN32)
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr)
        error = "LoadLibraryA(" + path + ") failed, error " + std::to_string(GetLastError());
#else
    // RTLD_LOCAL keeps the plug-in's symbols to itself, as hosts do.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Copied at once, because a later dl call may replace the text dlerror points to.
    if (handle == nullptr) error = dlerror();
#endif
}

SharedLibrary::~SharedLibrary() {
    if (handle == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

void* SharedLibrary::symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
#if defined(_WIN32)
    const FARPROC found = GetProcAddress(static_cast<HMODULE>(handle), name);
    void* address = nullptr;
    // A function pointer does not convert implicitly to void*, so its bytes are copied, which
    // needs equal sizes.
    static_assert(sizeof(found) == sizeof(address));
    std::memcpy(&address, &found, sizeof(address));
    return address;
#else
    return dlsym(handle, name);
#endif
}

}  // namespace tw3::test
