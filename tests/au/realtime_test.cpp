// The render request as the audio thread sees it: no heap traffic and no lock, whatever the
// request carries, and parameter writes from another thread while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "reliability/realtime_counters.h"
#include "session.h"

namespace {

using tw3::realtime::CountingScope;

TEST(RealTime, CountersSeeTheBundlesAllocationsAndLocks) {
    // Opening a unit allocates the object and its elements under the process-wide open lock:
    // if the counters missed either, the zeros below would prove nothing.
    tw3::realtime::Counts counts;
    {
        // Counting begins before the unit is constructed and the counts are copied while it is
        // still open, so they cover opening only and not closing.
        const CountingScope counting;
        HostedUnit unit;
        counts = counting.counts();
    }
    EXPECT_GT(counts.allocations, 0u);
    EXPECT_GT(counts.locks, 0u);
}

TEST(RealTime, RenderRequestsAllocateNothingAndTakeNoLock) {
    Session s(40);
    // The source feeds the chained unit, so one render of the latter also runs a second unit's
    // render inside the counted part. All opening, connecting and initialising is done before
    // counting starts.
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
    // A ramp of parameter 1 from 2 to 9, beginning at frame 100 and lasting 300 frames, makes
    // every block take the ramp path as well as the immediate one.
    events[2].eventValues.ramp = {100, 300, 2.0f, 9.0f};

    tw3::realtime::Counts counts;
    {
        const CountingScope counting;
        for (int block = 0; block < 200; ++block) {
            // The tempo climbs from 60 to 259 over the 200 blocks and so passes the declared
            // maximum of 240; values that must be limited are covered too.
            events[0].eventValues.immediate = {static_cast<UInt32>(block % 1024),
                                               static_cast<Float32>(60 + block)};
            events[1].eventValues.immediate = {512, 0.01f * static_cast<Float32>(block % 100)};
            // Three events a block make 600 in all, far more than the fixed event store holds, so
            // this keeps succeeding only because each render uses up what was scheduled for it.
            ASSERT_EQ(s.unit.ScheduleParameters(events, 3), noErr);
            const Float64 t = 1024.0 * block;
            ASSERT_EQ(s.unit.RenderAt(t, 1024, out), noErr);
            ASSERT_EQ(s.unit.RenderAt(t, 1024, out), noErr);  // repeated time
            // The render fills the empty entries with the unit's own buffers, so they have to be
            // cleared again for each block to take that path.
            empty.ClearPointers();
            ASSERT_EQ(chained.RenderAt(t, 1024, empty), noErr);
        }
        counts = counting.counts();
    }
    EXPECT_EQ(counts, tw3::realtime::Counts{});
}

// Counts the pre- and post-render calls it gets.
struct NotificationCount {
    std::atomic<int> pre{0}, post{0};
    static OSStatus Proc(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                         UInt32, UInt32, AudioBufferList*) {
        auto* self = static_cast<NotificationCount*>(refCon);
        // The host calls the same procedure before and after a render and tells the two apart by
        // these flags alone.
        if ((*flags & kAudioUnitRenderAction_PreRender) != 0) ++self->pre;
        if ((*flags & kAudioUnitRenderAction_PostRender) != 0) ++self->post;
        return noErr;
    }
};

// The heap and lock traffic of `blocks` render requests of `frames` frames on this thread; a
// refused request counts as traffic, so that it cannot pass unseen.
tw3::realtime::Counts CountRenders(Session& s, int blocks, UInt32 frames) {
    HostBuffers out(2, frames);
    // Non-zero in each place, so it can never equal the empty Counts the callers compare with.
    tw3::realtime::Counts refused{1, 1, 1};
    const CountingScope counting;
    for (int block = 0; block < blocks; ++block) {
        // The time moves on by the block length, 0, 512, 1024 for 512 frames, so no request is
        // taken for a repeat and answered without rendering.
        if (s.unit.RenderAt(static_cast<Float64>(frames) * block, frames, out) != noErr) {
            return refused;
        }
    }
    return counting.counts();
}

TEST(RealTime, RenderWithEveryNotificationPlaceTakenAllocatesNothingAndTakesNoLock) {
    Session s(43);
    // The vector is made at its full size and never grows, because the address of each element is
    // registered as the callback's refCon and must stay valid.
    std::vector<NotificationCount> counters(kRenderNotificationCapacity);
    for (NotificationCount& c : counters) {
        ASSERT_EQ(s.unit.AddRenderNotify(&NotificationCount::Proc, &c), noErr);
    }
    EXPECT_EQ(CountRenders(s, 200, 512), tw3::realtime::Counts{});
    for (const NotificationCount& c : counters) {
        EXPECT_EQ(c.pre.load(), 200);
        EXPECT_EQ(c.post.load(), 200);
    }
}

TEST(RealTime, NotificationsComeAndGoOnAnotherThreadWhileRendersTakeNoLock) {
    Session s(44);
    NotificationCount steady;
    ASSERT_EQ(s.unit.AddRenderNotify(&NotificationCount::Proc, &steady), noErr);
    std::atomic<bool> done{false};
    std::thread host([&] {
        std::vector<NotificationCount> passing(4);
        // The flag is tested only between whole rounds, so each passing entry has been removed
        // again before the vector holding it is destroyed.
        while (!done.load()) {
            for (NotificationCount& c : passing)
                s.unit.AddRenderNotify(&NotificationCount::Proc, &c);
            for (NotificationCount& c : passing) {
                s.unit.RemoveRenderNotify(&NotificationCount::Proc, &c);
            }
        }
    });
    const tw3::realtime::Counts counts = CountRenders(s, 400, 256);
    done = true;
    host.join();
    // Only the rendering thread is counted; what the other thread allocates or locks while it
    // changes the list does not matter here.
    EXPECT_EQ(counts, tw3::realtime::Counts{});
    // The permanent entry must be called exactly once before and once after each of the 400
    // renders, however the list changes around it.
    EXPECT_EQ(steady.pre.load(), 400);
    EXPECT_EQ(steady.post.load(), 400);
}

TEST(RealTime, ParameterWritesFromAnotherThreadDuringRenders) {
    Session s(42);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const Float32 values[] = {NAN, -5.0f, 300.0f, 4.5f, 1.0e30f, 0.0f};
        for (int i = 0; !done.load(); ++i) {
            // Five ids against six values have no common factor, so 30 successive writes bring
            // every value to every parameter.
            const auto id = static_cast<AudioUnitParameterID>(i % 5);
            s.unit.SetParameter(id, kAudioUnitScope_Global, 0, values[i % 6]);
        }
    });
    HostBuffers out(2, 512);
    // The moment at which a write lands is not fixed, so there is no reference output to compare
    // with. What must hold in any interleaving is that no NaN or infinity reaches the output.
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
