// The counters must see what they are meant to catch, or a zero from them proves nothing.
#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "reliability/realtime_counters.h"

namespace {

using tw3::realtime::CountingScope;
using tw3::realtime::Counts;

// Keeps the compiler from eliding an allocation it could prove unused.
void keep(void* p) { asm volatile("" : : "g"(p) : "memory"); }

// One row is one operation and the counter it must raise. `run` is a plain function pointer, so
// the lambdas in the table must stay captureless to convert to it. A row is judged on its own
// counter alone: "new" and "delete" run the same code, one checked for the allocation and the
// other for the free.
struct Traffic {
    const char* name;
    void (*run)();
    uint64_t Counts::*counter;
};

const Traffic kTraffic[] = {
    {"new",
     [] {
         char* p = new char[24];
         keep(p);
         delete[] p;
     },
     &Counts::allocations},
    {"delete",
     [] {
         char* p = new char[24];
         keep(p);
         delete[] p;
     },
     &Counts::frees},
    {"aligned new",
     [] {
         struct alignas(128) Wide {
             char bytes[128];
         };
         // The alignment of 128 is above what plain operator new guarantees, so this goes through
         // the aligned overload.
         auto p = std::make_unique<Wide>();
         keep(p.get());
     },
     &Counts::allocations},
    {"malloc",
     [] {
         void* p = std::malloc(40);
         keep(p);
         std::free(p);
     },
     &Counts::allocations},
    {"calloc",
     [] {
         void* p = std::calloc(5, 8);
         keep(p);
         std::free(p);
     },
     &Counts::allocations},
    {"realloc",
     [] {
         // Given null, realloc acts as malloc, so the allocation counted here comes from the
         // realloc entry point itself.
         void* p = std::realloc(nullptr, 16);
         keep(p);
         std::free(p);
     },
     &Counts::allocations},
    {"free",
     [] {
         void* p = std::malloc(40);
         keep(p);
         std::free(p);
     },
     &Counts::frees},
    {"vector growth",
     [] {
         std::vector<int> v;
         v.push_back(1);
         keep(v.data());
     },
     &Counts::allocations},
    {"long string",
     [] {
         // A hundred characters are too long for the string's internal buffer, so it must go to
         // the heap.
         std::string s(100, 'x');
         keep(s.data());
     },
     &Counts::allocations},
    {"std::mutex",
     [] {
         static std::mutex m;
         std::lock_guard lock(m);
     },
     &Counts::locks},
    {"std::shared_mutex",
     [] {
         static std::shared_mutex m;
         std::shared_lock lock(m);
     },
     &Counts::locks},
    {"pthread spin lock",
     [] {
         pthread_spinlock_t s;
         pthread_spin_init(&s, PTHREAD_PROCESS_PRIVATE);
         pthread_spin_lock(&s);
         pthread_spin_unlock(&s);
         pthread_spin_destroy(&s);
     },
     &Counts::locks},
    {"semaphore",
     [] {
         sem_t s;
         // The count starts at 1, so the wait below returns at once; at 0 it would block forever,
         // as nothing posts.
         sem_init(&s, 0, 1);
         sem_wait(&s);
         sem_destroy(&s);
     },
     &Counts::locks},
};

}  // namespace

TEST(CountingScope, SeesEveryKindOfHeapAndLockTraffic) {
    for (const Traffic& t : kTraffic) {
        CountingScope scope;
        t.run();
        EXPECT_GE(scope.counts().*t.counter, 1u) << t.name;
    }
}

TEST(CountingScope, CountsNothingForPlainArithmetic) {
    CountingScope scope;
    // Volatile makes every load and store happen, so the loop can't be folded away.
    volatile double x = 1.0;
    for (int i = 0; i < 1000; ++i) x = x * 1.0001;
    EXPECT_TRUE(scope.counts().clean());
}

TEST(CountingScope, IgnoresOtherThreads) {
    // Starting a thread allocates, so the thread is created before the scope opens and spins until
    // `step` is 1. The main thread then spins until 2. Both wait on an atomic because a mutex or
    // condition variable would itself be counted.
    std::atomic<int> step{0};
    std::thread other([&] {
        while (step.load() == 0) {}
        static std::mutex m;
        {
            // The inner block unlocks and frees before `step` becomes 2, so all of this traffic
            // falls while the scope is open.
            std::lock_guard lock(m);
            std::vector<int> v(1000, 1);
            keep(v.data());
        }
        step.store(2);
    });
    Counts seen;
    {
        CountingScope scope;
        step.store(1);
        while (step.load() != 2) {}
        seen = scope.counts();
    }
    other.join();
    EXPECT_TRUE(seen.clean()) << seen.allocations << " allocations, " << seen.frees << " frees, "
                              << seen.locks << " locks";
}
