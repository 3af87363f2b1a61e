/*
 * Counts the heap and lock calls that one thread makes while a CountingScope is alive on it.
 * Replacements for the malloc family, operator new and delete, and the pthread and semaphore lock
 * calls each bump a thread-local counter and then forward to the real implementation; in a
 * sanitizer build, hooks in its runtime stand in for the malloc replacements. The scope zeroes the
 * counters and switches counting on, and its destructor switches it off. Work handed to another
 * thread is not seen.
 */
#include "reliability/realtime_counters.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces a sanitizer by predefined macros, Clang through __has_feature. That test sits in a
// nested #if because a preprocessor without __has_feature could not parse the call.
#define TW3_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TW3_SANITIZER_OWNS_MALLOC 1
#endif
#endif

// The hooks must be found by the plug-ins too, whatever the build's default visibility.
#define TW3_HOOK extern "C" __attribute__((visibility("default")))

namespace tw3::realtime {
namespace {

// Per thread and plain: the hooks run inside malloc, so they may neither allocate nor lock.
thread_local bool tCounting = false;
thread_local Counts tCounts;

void noteAllocation() {
    if (tCounting) ++tCounts.allocations;
}
// Freeing null does nothing, so it is not counted: deleting an empty pointer still leaves a count
// of zero.
void noteFree(const volatile void* p) {
    if (tCounting && p != nullptr) ++tCounts.frees;
}
void noteLock() {
    if (tCounting) ++tCounts.locks;
}

}  // namespace

// Scopes on one thread do not nest: an inner one zeroes what the outer has counted, and its end
// stops the counting for both.
CountingScope::CountingScope() {
    tCounts = Counts{};
    tCounting = true;
}

CountingScope::~CountingScope() { tCounting = false; }

// A snapshot of the calling thread's counters, so it must be read on the thread that did the work.
// Counting goes on afterwards.
Counts CountingScope::counts() const { return tCounts; }

}  // namespace tw3::realtime

using tw3::realtime::noteAllocation;
using tw3::realtime::noteFree;
using tw3::realtime::noteLock;

// ---- malloc family -------------------------------------------------------------------------

#ifdef TW3_SANITIZER_OWNS_MALLOC

// The sanitizer runtime replaces malloc itself; it calls these for every allocation and free,
// operator new and delete included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {
void onSanitizerMalloc(const volatile void*, size_t) { noteAllocation(); }
void onSanitizerFree(const volatile void* p) { noteFree(p); }
// The variable exists for its initialiser, which installs the hooks during static initialisation,
// before main starts.
[[maybe_unused]] const int kHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(&onSanitizerMalloc, &onSanitizerFree);
}  // namespace

#else

// glibc's own allocator under its internal names; the replacements below forward to it.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

TW3_HOOK void* malloc(size_t size) noexcept {
    noteAllocation();
    return __libc_malloc(size);
}
TW3_HOOK void* calloc(size_t count, size_t size) noexcept {
    noteAllocation();
    return __libc_calloc(count, size);
}
// One call counts as one allocation whether the block grows in place, moves or shrinks; the
// release of an old block is not added to the frees.
TW3_HOOK void* realloc(void* p, size_t size) noexcept {
    noteAllocation();
    return __libc_realloc(p, size);
}
TW3_HOOK void* memalign(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
TW3_HOOK void* aligned_alloc(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
// Failure comes back as the return value and leaves *out untouched. With 8-byte pointers,
// alignment 4 fails the first test and 24 the second (24 & 23 is 16), while 32 passes (32 & 31 is
// 0). A rejected call has already been counted.
TW3_HOOK int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    noteAllocation();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
TW3_HOOK void* valloc(size_t size) noexcept {
    noteAllocation();
    return __libc_valloc(size);
}
TW3_HOOK void* pvalloc(size_t size) noexcept {
    noteAllocation();
    return __libc_pvalloc(size);
}
TW3_HOOK void free(void* p) noexcept {
    noteFree(p);
    __libc_free(p);
}

#endif

// ---- operator new and delete ---------------------------------------------------------------

namespace {

// Allocation below the counting layer: glibc's own entry points, or in a sanitizer build the
// runtime's malloc (whose hook may count the same allocation again; only zero matters).
void* rawAllocate(std::size_t size, std::size_t alignment) {
#ifdef TW3_SANITIZER_OWNS_MALLOC
    // malloc already aligns for max_align_t. Anything above that also meets posix_memalign's
    // minimum of a pointer's size.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
#else
    if (alignment <= alignof(std::max_align_t)) return __libc_malloc(size);
    return __libc_memalign(alignment, size);
#endif
}

void rawFree(void* p) {
#ifdef TW3_SANITIZER_OWNS_MALLOC
    std::free(p);
#else
    __libc_free(p);
#endif
}

// Size 0 becomes 1 because new must give a non-null pointer even for an empty request, whereas
// malloc(0) may return null, which would read as out of memory.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    noteAllocation();
    return rawAllocate(size == 0 ? 1 : size, alignment);
}

// The standard new-handler loop: a handler that returns is taken to have made memory available, so
// the request is tried again; without one, bad_alloc ends it. Each try counts, so one failure
// followed by a success records two allocations.
void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* p = allocateOrNull(size, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// Goes to rawFree rather than the counted free, so in a glibc build one delete is one free.
void release(void* p) noexcept {
    noteFree(p);
    rawFree(p);
}

constexpr std::size_t kDefaultAlignment = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size, kDefaultAlignment); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, kDefaultAlignment); }
// The nothrow forms try once and hand null to the caller, without running the new handler.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kDefaultAlignment);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kDefaultAlignment);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(a));
}

// Size and alignment can be ignored because plain and over-aligned blocks come from the same
// allocator and go back through the same free. Every form is replaced so that each new has a
// matching delete here.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

// ---- locks ---------------------------------------------------------------------------------

namespace {

// The next definition of a symbol after this binary: the C library's, or the thread sanitizer's
// interceptor in a tsan build. Looked up on first use; a race between two first uses only looks
// it up twice.
template <typename Function>
Function nextDefinition(std::atomic<void*>& cache, const char* name) {
    // The acquire load pairs with the release store below. A missing symbol aborts, since the
    // caller could not be given a working lock.
    void* f = cache.load(std::memory_order_acquire);
    if (f == nullptr) {
        f = dlsym(RTLD_NEXT, name);
        if (f == nullptr) std::abort();
        cache.store(f, std::memory_order_release);
    }
    return reinterpret_cast<Function>(f);
}

}  // namespace

// Args carries its own parentheses, so the last line becomes a lookup followed by a call, as in
// nextDefinition(...)(m). Each function gets its own cache, constant-initialised so that entering
// it needs no initialisation guard. Counting comes before the call, so a failed try counts too.
#define TW3_COUNTED_LOCK(name, Params, Args, Except)            \
    TW3_HOOK int name Params Except {                           \
        static std::atomic<void*> real{nullptr};                \
        noteLock();                                             \
        return nextDefinition<int(*) Params>(real, #name) Args; \
    }

// The last argument must match the C library header's exception specification. It is empty for
// sem_wait and sem_timedwait, which are cancellation points and are declared without noexcept.
// Unlocks and sem_post are not counted.
TW3_COUNTED_LOCK(pthread_mutex_lock, (pthread_mutex_t * m), (m), noexcept)
TW3_COUNTED_LOCK(pthread_mutex_trylock, (pthread_mutex_t * m), (m), noexcept)
TW3_COUNTED_LOCK(pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t), (m, t),
                 noexcept)
TW3_COUNTED_LOCK(pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(pthread_spin_lock, (pthread_spinlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(pthread_spin_trylock, (pthread_spinlock_t * l), (l), noexcept)
TW3_COUNTED_LOCK(sem_wait, (sem_t * s), (s), )
TW3_COUNTED_LOCK(sem_trywait, (sem_t * s), (s), noexcept)
TW3_COUNTED_LOCK(sem_timedwait, (sem_t * s, const timespec* t), (s, t), )
