// The render request as the audio thread sees it: no heap allocation, whatever the request
// carries, and parameter writes from another thread while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "session.h"

namespace {
thread_local bool gCountAllocations = false;
thread_local long gAllocations = 0;
}  // namespace

// Every allocation of the process goes through here, the bundle's included: its references to
// operator new bind to this definition, which the executable exports.
__attribute__((visibility("default"))) void* operator new(std::size_t size) {
    if (gCountAllocations) ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

__attribute__((visibility("default"))) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((visibility("default"))) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct CountAllocations {
    CountAllocations() {
        gAllocations = 0;
        gCountAllocations = true;
    }
    ~CountAllocations() { gCountAllocations = false; }
};

TEST(RealTime, CountingSeesTheBundlesAllocations) {
    // Opening a unit allocates (the object, its elements): if this saw nothing, the check
    // below could not fail.
    long opening = 0;
    {
        const CountAllocations counting;
        HostedUnit unit;
        opening = gAllocations;
    }
    EXPECT_GT(opening, 0);
}

TEST(RealTime, RenderRequestsAllocateNothing) {
    Session s(40);
    Session source(41);
    HostedUnit chained;
    const AudioUnitConnection connection{source.unit.Instance(), 0, 0};
    ASSERT_EQ(chained.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection),
              noErr);
    ASSERT_EQ(chained.Initialize(), noErr);

    HostBuffers out(2, 1024), empty(2, 1024);
    AudioUnitParameterEvent events[3] = {};
    for (AudioUnitParameterEvent& e : events) {
        e.scope = kAudioUnitScope_Global;
        e.eventType = kParameterEvent_Immediate;
    }
    events[0].parameter = 0;
    events[1].parameter = 4;
    events[2].parameter = 1;
    events[2].eventType = kParameterEvent_Ramped;
    events[2].eventValues.ramp = {100, 300, 2.0f, 9.0f};

    long allocations = -1;
    {
        const CountAllocations counting;
        for (int block = 0; block < 200; ++block) {
            events[0].eventValues.immediate = {static_cast<UInt32>(block % 1024),
                                               static_cast<Float32>(60 + block)};
            events[1].eventValues.immediate = {512, 0.01f * static_cast<Float32>(block % 100)};
            ASSERT_EQ(s.unit.ScheduleParameters(events, 3), noErr);
            const Float64 t = 1024.0 * block;
            ASSERT_EQ(s.unit.RenderAt(t, 1024, out), noErr);
            ASSERT_EQ(s.unit.RenderAt(t, 1024, out), noErr);  // repeated time
            empty.ClearPointers();
            ASSERT_EQ(chained.RenderAt(t, 1024, empty), noErr);
        }
        allocations = gAllocations;
    }
    EXPECT_EQ(allocations, 0);
}

TEST(RealTime, ParameterWritesFromAnotherThreadDuringRenders) {
    Session s(42);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const Float32 values[] = {NAN, -5.0f, 300.0f, 4.5f, 1.0e30f, 0.0f};
        for (int i = 0; !done.load(); ++i) {
            const auto id = static_cast<AudioUnitParameterID>(i % 5);
            s.unit.SetParameter(id, kAudioUnitScope_Global, 0, values[i % 6]);
        }
    });
    HostBuffers out(2, 512);
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        ASSERT_EQ(s.unit.RenderAt(512.0 * block, 512, out), noErr);
        for (UInt32 c = 0; c < 2; ++c) {
            for (float v : out.Samples(c)) finite = finite && std::isfinite(v);
        }
    }
    done = true;
    writer.join();
    EXPECT_TRUE(finite);
}

}  // namespace
