// The plug-in's audio-thread calls under the real-time counters: thousands of runs and port
// connections at controls that change between blocks (values outside the ranges and not-a-number
// among them), bypass switched on and off, blocks of 0 to 4096 frames, outputs now and then left
// unconnected, from the first run of a new instance and of a new activation on. No allocation, no
// free, no lock.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "lv2_harness/lv2_host.h"
#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::firstBadSample;
using tw3::reliability::SettingsWalk;

constexpr uint32_t kMaxBlock = 4096;
constexpr std::array<uint32_t, 9> kBlockSizes = {0, 1, 2, 7, 64, 333, 512, 1024, kMaxBlock};
constexpr std::array<double, 5> kSampleRates = {22050.0, 44100.0, 48000.0, 192000.0, 0.0};

// A control value: mostly within its range, now and then what a careless host sends.
float controlValue(SettingsWalk& walk, ParameterId id) {
    constexpr float kOdd[] = {-1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -0.5f};
    if (walk.below(20) == 0) return kOdd[walk.below(5)];
    const ParameterDeclaration& d = declarationOf(id);
    const double fraction = static_cast<double>(walk.below(10001)) / 10000.0;
    return static_cast<float>(d.minimum + (d.maximum - d.minimum) * fraction);
}

// The hooks must reach into the plug-in, or its zero would prove nothing: a new instance is
// allocated inside the plug-in and freed there.
TEST(Lv2Realtime, CountersSeeTheInstanceAllocatedAndFreedInsideThePlugin) {
    const Instance host(48000.0);
    const LV2_Descriptor* descriptor = host.descriptor();
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    Counts counts;
    {
        CountingScope scope;
        LV2_Handle handle = descriptor->instantiate(descriptor, 48000.0, "", kNoFeatures);
        descriptor->cleanup(handle);
        counts = scope.counts();
    }
    EXPECT_GE(counts.allocations, 1u);
    EXPECT_GE(counts.frees, 1u);
}

TEST(Lv2Realtime, RunsAndConnectionsAtChangingControlsTouchNoHeapAndNoLock) {
    SettingsWalk walk(0x1b2);
    for (const double rate : kSampleRates) {
        Rig rig(rate, kMaxBlock);
        std::vector<float> spare(kMaxBlock);
        int badBlock = -1;
        Counts counts;
        rig.activate();  // on the host's main thread; the first run after it is counted
        {
            CountingScope scope;
            for (int block = 0; block < 2000 && badBlock < 0; ++block) {
                rig.control(ParameterId::tempo) = controlValue(walk, ParameterId::tempo);
                for (const ParameterId id : kParameterIds) {
                    if (walk.below(3) == 0) rig.control(id) = controlValue(walk, id);
                }
                // Now and then the host bypasses the plug-in, or takes it out of bypass.
                if (walk.below(40) == 0) rig.enabled() = rig.enabled() > 0.0f ? 0.0f : 1.0f;
                // Now and then the host reconnects an output to its own buffer or to none.
                if (walk.below(50) == 0) {
                    rig.instance().connect(ports().outputRight,
                                           walk.below(2) == 0 ? nullptr : spare.data());
                }
                const uint32_t frames = kBlockSizes[walk.below(kBlockSizes.size())];
                rig.run(frames);
                if (firstBadSample(rig.left(), frames)) badBlock = block;
            }
            counts = scope.counts();
        }
        rig.deactivate();
        EXPECT_EQ(badBlock, -1) << rate << " Hz";
        EXPECT_EQ(counts, Counts{}) << rate << " Hz";
    }
}

}  // namespace
}  // namespace tw3::lv2test
