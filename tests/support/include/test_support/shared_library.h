#pragma once

// A shared library opened the way a host opens a plug-in binary: dlopen/dlsym with the plug-in's
// symbols kept to itself on POSIX systems, LoadLibraryA/GetProcAddress on Windows. Nothing of the
// plug-in is linked in. Closed with the object.
#include <cstring>
#include <string>

namespace tw3::test {

class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& path);
    // Closes the library; everything made from it must be gone first.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isOpen() const { return handle != nullptr; }
    // Why the library did not open, in the system's words; empty when it did.
    const std::string& loadError() const { return error; }
    // The system's handle (dlopen's, or the HMODULE), for entries that are handed it.
    void* nativeHandle() const { return handle; }

    // The exported symbol of that name, or null.
    void* symbol(const char* name) const;
    // The exported function of that name as `Function`, or null.
    template <typename Function>
    Function function(const char* name) const {
        void* const address = symbol(name);
        Function found = nullptr;
        static_assert(sizeof(found) == sizeof(address));
        std::memcpy(&found, &address, sizeof(found));
        return found;
    }

private:
    void* handle = nullptr;
    std::string error;
};

}  // namespace tw3::test
