#pragma once

#include <cstdint>
#include <ostream>

namespace tw3::realtime {

// What the calling thread did while a CountingScope was open on it.
struct Counts {
    uint64_t allocations =
        0;               // operator new, malloc, calloc, realloc, aligned and page allocations
    uint64_t frees = 0;  // operator delete and free of a non-null pointer
    uint64_t locks = 0;  // mutex, read-write lock, spin lock, semaphore and condition waits

    bool clean() const { return allocations == 0 && frees == 0 && locks == 0; }
    bool operator==(const Counts&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
        return out << c.allocations << " allocations, " << c.frees << " frees, " << c.locks
                   << " locks";
    }
};

// Counts the heap and lock traffic of the thread that opens it, from construction to destruction;
// other threads are not counted. The hooks live in this test binary: a replaced global operator
// new/delete, replaced malloc functions (or the sanitizer runtime's allocation hooks, which own
// malloc in sanitizer builds) and interposed pthread lock and semaphore entry points, exported so
// that a plug-in loaded with dlopen resolves to them too.
class CountingScope {
public:
    CountingScope();
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;

    Counts counts() const;
};

}  // namespace tw3::realtime
