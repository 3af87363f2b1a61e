// The plug-in's audio-thread calls under the reliability suite's counters: thousands of process
// calls with events at frames inside the block (values off the steps, outside the ranges and not
// a number among them, Bypass switched on and off), flushes and resets, from the first block
// after an activation on. No allocation, no free, no lock, and every sample finite within -1..1.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "clap_harness/clap_host.h"
#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "test_support/walk.h"

namespace {

using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::HostOptions;
using tw3::claphost::Plugin;
using tw3::claphost::StereoBlock;
using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::firstBadSample;
using tw3::test::Walk;

constexpr uint32_t kMaxBlock = 4096;
constexpr uint32_t kBlockSizes[] = {0, 1, 7, 64, 333, 1024, kMaxBlock};

double plainValue(Walk& walk) {
    constexpr double kOdd[] = {-0.5, 1e9, 40.5, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    if (walk.next() % 20 == 0) return kOdd[walk.next() % 5];
    return static_cast<double>(walk.next() % 241);
}

bool finiteWithinOne(StereoBlock& block, uint32_t frames) {
    return !firstBadSample(block.left(), frames) && !firstBadSample(block.right(), frames);
}

// The counters must reach into the module, or its zero would prove nothing: a new instance is
// allocated inside it.
TEST(ClapRealtime, CountersSeeTheAllocationOfAnInstanceInsideTheModule) {
    const clap_plugin_factory_t* factory = tw3::claphost::builtModule().factory();
    Host host;
    const clap_plugin_t* plugin = nullptr;
    Counts counts;
    {
        CountingScope scope;
        plugin = factory->create_plugin(factory, host.host(), "com.larkwisper.tockwhirl3");
        counts = scope.counts();
    }
    ASSERT_NE(plugin, nullptr);
    EXPECT_GE(counts.allocations, 1u);
    plugin->destroy(plugin);
}

TEST(ClapRealtime, ProcessFlushAndResetTouchNoHeapAndNoLock) {
    StereoBlock block(kMaxBlock);
    EventList events;
    Walk walk(0xC0FFEE);
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 0.0}) {
        // A host with its thread check and log: the audio-thread calls ask neither.
        Host host(HostOptions{.threadCheck = true, .log = true});
        Plugin plugin(host);
        plugin.start(rate, 1, kMaxBlock);
        host.setOnMainThread(false);
        Counts counts;
        int badBlock = -1;
        {
            CountingScope scope;
            for (int b = 0; b < 1500 && badBlock < 0; ++b) {
                const uint32_t frames = kBlockSizes[walk.next() % std::size(kBlockSizes)];
                events.clear();
                // Every block moves the tempo (a new tone search) at a frame inside it; a few
                // more parameters change, some twice, and Bypass now and then.
                events.addValue(walk.next() % (frames + 1), 0, plainValue(walk));
                for (clap_id id = 1; id < 7; ++id) {
                    if (walk.next() % 3 != 0) continue;
                    const double value =
                        id == 6 ? (walk.next() % 4 == 0 ? 1.0 : 0.0) : plainValue(walk);
                    events.addValue(0, id, value);
                    events.addValue(frames, id, id == 6 ? 0.0 : plainValue(walk));
                }
                if (walk.next() % 50 == 0) plugin.flush(events);
                if (walk.next() % 200 == 0) plugin.plugin()->reset(plugin.plugin());
                const bool good = plugin.process(block, frames, &events) == CLAP_PROCESS_CONTINUE &&
                                  finiteWithinOne(block, frames);
                if (!good) badBlock = b;
            }
            counts = scope.counts();
        }
        EXPECT_EQ(badBlock, -1) << rate << " Hz";
        EXPECT_EQ(counts, Counts{}) << rate << " Hz";
        EXPECT_TRUE(host.messages().empty()) << "an audio-thread call asked the thread check";
        host.setOnMainThread(true);
    }
}

TEST(ClapRealtime, FirstBlockAfterActivationTouchesNoHeapAndNoLock) {
    StereoBlock block(kMaxBlock);
    EventList events;
    events.addValue(100, 1, 9.0);
    events.addValue(2000, 4, 0.1);
    for (const double rate : {44100.0, 192000.0}) {
        Host host;
        Plugin plugin(host);
        plugin.startAsQtractor(rate, kMaxBlock / 2);
        Counts counts;
        clap_process_status status = CLAP_PROCESS_ERROR;
        {
            CountingScope scope;
            status = plugin.process(block, kMaxBlock, &events);
            counts = scope.counts();
        }
        EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(finiteWithinOne(block, kMaxBlock)) << rate << " Hz";
        EXPECT_EQ(counts, Counts{}) << rate << " Hz";
    }
}

}  // namespace
