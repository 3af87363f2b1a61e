// The VST 3 module's audio-thread calls under the reliability suite's counters: thousands of
// process calls in both sample sizes with parameter queues that change values at frames inside
// the block (values outside 0..1 and not-a-number among them), from the first block after an
// activation on, free and following a host's transport that rolls, stops and jumps. No
// allocation, no free, no lock, and every sample finite within -1..1.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "test_support/walk.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::firstBadSample;
using tw3::test::Walk;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::StereoBlock;

constexpr int32 kMaxBlock = 4096;
constexpr int32 kBlockSizes[] = {0, 1, 7, 64, 333, 1024, kMaxBlock};

double automationValue(Walk& walk) {
    constexpr double kOdd[] = {-0.5, 1.5, 40.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    if (walk.next() % 20 == 0) return kOdd[walk.next() % 5];
    return static_cast<double>(walk.next() % 10001) / 10000.0;
}

template <typename Sample>
bool finiteWithinOne(StereoBlock<Sample>& block, int32 frames) {
    const auto count = static_cast<std::size_t>(frames);
    return !firstBadSample(block.left(), count) && !firstBadSample(block.right(), count);
}

// The counters must reach into the module, or its zero would prove nothing: a new instance is
// allocated inside it.
TEST(Vst3Realtime, CountersSeeTheAllocationOfAnInstanceInsideTheModule) {
    IPluginFactory* factory = tw3::vst3host::builtModule().factory();
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    Counts counts;
    {
        CountingScope scope;
        factory->createInstance(info.cid, IComponent::iid, &object);
        counts = scope.counts();
    }
    ASSERT_NE(object, nullptr);
    EXPECT_GE(counts.allocations, 1u);
    static_cast<IComponent*>(object)->release();
    factory->release();
}

TEST(Vst3Realtime, ProcessWithParameterQueuesTouchesNoHeapAndNoLock) {
    StereoBlock<float> floats(kMaxBlock);
    StereoBlock<double> doubles(kMaxBlock);
    ParameterChanges queues;
    Walk walk(0xC0FFEE);
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 0.0}) {
        Plugin plugin;
        plugin.start(rate, kMaxBlock, kSample32);
        tw3::vst3host::ScriptedTransport transport({.sampleRate = rate, .tempo = 93.7});
        transport.play();
        Counts counts;
        int badBlock = -1;
        {
            CountingScope scope;
            for (int b = 0; b < 1500 && badBlock < 0; ++b) {
                const int32 frames = kBlockSizes[walk.next() % std::size(kBlockSizes)];
                queues.clear();
                // Every block moves the tempo (a new tone search), at a frame inside it; a few
                // more parameters change, some twice.
                queues.add(0, static_cast<int32>(walk.next() % static_cast<uint32_t>(frames + 1)),
                           automationValue(walk));
                for (ParamID id = 1; id < 5; ++id) {
                    if (walk.next() % 3 != 0) continue;
                    queues.add(id, 0, automationValue(walk));
                    queues.add(id, frames, automationValue(walk));
                }
                // Follow host on and off; the transport now and then jumps or stops.
                queues.add(5, 0, walk.next() % 4 == 0 ? 0.0 : 1.0);
                if (walk.next() % 50 == 0) transport.locate((walk.next() % 400) / 8.0);
                if (walk.next() % 40 == 0) transport.stop();
                if (walk.next() % 10 == 0) transport.play();
                Steinberg::Vst::ProcessContext* context =
                    walk.next() % 8 == 0 ? nullptr : transport.next(frames);
                const bool good =
                    walk.next() % 2 == 0
                        ? plugin.process(floats, frames, &queues, context) == kResultOk &&
                              finiteWithinOne(floats, frames)
                        : plugin.process(doubles, frames, &queues, context) == kResultOk &&
                              finiteWithinOne(doubles, frames);
                if (!good) badBlock = b;
            }
            counts = scope.counts();
        }
        EXPECT_EQ(badBlock, -1) << rate << " Hz";
        EXPECT_EQ(counts, Counts{}) << rate << " Hz";
    }
}

TEST(Vst3Realtime, FirstBlockAfterActivationTouchesNoHeapAndNoLock) {
    StereoBlock<float> block(kMaxBlock);
    ParameterChanges queues;
    queues.add(1, 100, 0.9);
    queues.add(4, 2000, 0.1);
    for (const double rate : {44100.0, 192000.0}) {
        Plugin plugin;
        plugin.start(rate, kMaxBlock, kSample32);
        Counts counts;
        tresult result = kInternalError;
        {
            CountingScope scope;
            result = plugin.process(block, kMaxBlock, &queues);
            counts = scope.counts();
        }
        EXPECT_EQ(result, kResultOk);
        EXPECT_TRUE(finiteWithinOne(block, kMaxBlock)) << rate << " Hz";
        EXPECT_EQ(counts, Counts{}) << rate << " Hz";
    }
}

}  // namespace
