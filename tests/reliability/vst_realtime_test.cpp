// The VST plug-in's audio-thread calls, loaded as a host loads it: thousands of process calls in
// both precisions at parameters that change between blocks (automation written on the audio
// thread, values outside 0..1 and not-a-number among them), from the first block of a new
// instance on. No allocation, no free, no lock, and every sample finite within -1..1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/parameters.h"
#include "reliability/block_sizes.h"
#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"
#include "vst_harness/instance.h"

namespace {

using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::firstBadSample;
using tw3::reliability::SettingsWalk;
using tw3::vsthost::RequiredInstance;

using tw3::reliability::kBlockSizes;

constexpr auto kMaxBlock = static_cast<VstInt32>(tw3::reliability::kLargestBlock);
constexpr std::array<float, 6> kSampleRates = {22050.0f, 44100.0f,  48000.0f,
                                               96000.0f, 192000.0f, 0.0f};

// A normalised value: mostly within 0..1, now and then what a careless host sends.
float automationValue(SettingsWalk& walk) {
    constexpr float kOdd[] = {-0.5f, 1.5f, 40.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
    if (walk.below(20) == 0) return kOdd[walk.below(5)];
    return static_cast<float>(walk.below(10001)) / 10000.0f;
}

template <typename Sample>
bool processChecked(const RequiredInstance& vst, std::vector<Sample>& left,
                    std::vector<Sample>& right, VstInt32 frames) {
    Sample* outputs[2] = {left.data(), right.data()};
    vst.process(outputs, frames);
    const auto n = static_cast<std::size_t>(frames > 0 ? frames : 0);
    return !firstBadSample(left.data(), n) && !firstBadSample(right.data(), n);
}

// The hooks must reach into the plug-in, or its zero would prove nothing: the first state save
// of an instance allocates the chunk buffer inside the plug-in.
TEST(VstRealtime, CountersSeeTheAllocationOfTheFirstChunkInsideThePlugin) {
    RequiredInstance vst;
    void* chunk = nullptr;
    CountingScope scope;
    vst.dispatch(effGetChunk, 0, 0, &chunk);
    EXPECT_GE(scope.counts().allocations, 1u);
}

TEST(VstRealtime, ProcessCallsAtChangingParametersTouchNoHeapAndNoLock) {
    std::vector<float> lf(kMaxBlock), rf(kMaxBlock);
    std::vector<double> ld(kMaxBlock), rd(kMaxBlock);
    SettingsWalk walk(0xface);
    for (float rate : kSampleRates) {
        RequiredInstance vst;
        vst.start(rate, kMaxBlock);
        Counts counts;
        int badBlock = -1;
        {
            CountingScope scope;
            for (int block = 0; block < 2000 && badBlock < 0; ++block) {
                // Automation: every block changes the tempo (a new tone search) and a few more.
                vst.setParameter(0, automationValue(walk));
                for (VstInt32 i = 1; i < static_cast<VstInt32>(tw3::kParameterCount); ++i) {
                    if (walk.below(3) == 0) vst.setParameter(i, automationValue(walk));
                }
                const auto frames =
                    static_cast<VstInt32>(kBlockSizes[walk.below(kBlockSizes.size())]);
                const bool good = walk.below(2) == 0 ? processChecked(vst, lf, rf, frames)
                                                     : processChecked(vst, ld, rd, frames);
                if (!good) badBlock = block;
            }
            counts = scope.counts();
        }
        EXPECT_EQ(badBlock, -1) << rate << " Hz";
        EXPECT_EQ(counts, tw3::realtime::Counts{}) << rate << " Hz";
    }
}

TEST(VstRealtime, FirstBlockOfANewInstanceTouchesNoHeapAndNoLock) {
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    for (float rate : kSampleRates) {
        RequiredInstance vst;
        vst.start(rate, kMaxBlock);
        CountingScope scope;
        const bool good = processChecked(vst, left, right, kMaxBlock);
        const Counts counts = scope.counts();
        EXPECT_TRUE(good) << rate << " Hz";
        EXPECT_TRUE(counts.clean()) << rate << " Hz: " << counts.allocations << " allocations, "
                                    << counts.frees << " frees, " << counts.locks << " locks";
    }
}

}  // namespace
