// The engine's audio-thread work, planBlock and renderClockBlock, at every settings change a host
// can make between blocks, including the first block after a reset: no allocation, no free, no
// lock, and every sample finite within -1..1.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/clock_engine.h"
#include "reliability/block_sizes.h"
#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"
#include "test_support/case_name.h"

namespace {

using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::firstBadSample;
using tw3::reliability::SettingsWalk;

using tw3::reliability::kBlockSizes;

// The sample buffers are sized to this, so no entry of kBlockSizes may exceed it.
constexpr uint32_t kMaxBlock = tw3::reliability::kLargestBlock;
constexpr std::array<double, 7> kSampleRates = {8000.0,  22050.0, 44100.0, 48000.0,
                                                88200.0, 96000.0, 192000.0};

// Gives the float and double renderers one signature, so the tests can be written once. Callers
// pass both pairs of buffers and each renderer uses only the pair of its own type.
struct Precision {
    const char* name;
    // Renders one block into the buffers and reports the first bad sample, or -1.
    long (*render)(tw3::ClockState&, const tw3::BlockPlan&, std::vector<float>&,
                   std::vector<float>&, std::vector<double>&, std::vector<double>&, uint32_t);
};

// Without this GoogleTest would print the raw bytes of the struct, pointers included.
void PrintTo(const Precision& p, std::ostream* os) { *os << p.name; }

// The left channel is checked first, so an index from the right one means the left was good. The
// index doesn't say which channel it belongs to. A block of 0 frames has nothing to check and
// gives -1.
template <typename Noise>
long renderFloat(tw3::ClockState& state, const tw3::BlockPlan& plan, std::vector<float>& l,
                 std::vector<float>& r, std::vector<double>&, std::vector<double>&, uint32_t n) {
    tw3::renderClockBlock<Noise>(state, plan, l.data(), r.data(), n);
    if (auto bad = firstBadSample(l.data(), n)) return static_cast<long>(*bad);
    if (auto bad = firstBadSample(r.data(), n)) return static_cast<long>(*bad);
    return -1;
}

long renderDouble(tw3::ClockState& state, const tw3::BlockPlan& plan, std::vector<float>&,
                  std::vector<float>&, std::vector<double>& l, std::vector<double>& r, uint32_t n) {
    tw3::renderClockBlock(state, plan, l.data(), r.data(), n);
    if (auto bad = firstBadSample(l.data(), n)) return static_cast<long>(*bad);
    if (auto bad = firstBadSample(r.data(), n)) return static_cast<long>(*bad);
    return -1;
}

class EngineRealtime : public testing::TestWithParam<Precision> {};

TEST_P(EngineRealtime, ThousandsOfChangingBlocksTouchNoHeapAndNoLock) {
    // Both pairs of buffers are allocated at full size here, before a scope opens, so the counted
    // loop never has to grow them.
    std::vector<float> lf(kMaxBlock), rf(kMaxBlock);
    std::vector<double> ld(kMaxBlock), rd(kMaxBlock);
    tw3::ClockState state;
    SettingsWalk walk(0x7357u);

    constexpr int kResets = 4;
    constexpr int kBlocksPerReset = 2500;
    for (int reset = 0; reset < kResets; ++reset) {
        tw3::resetClockState(state);  // a host's reset, outside the audio callback
        // The rate is drawn once per reset and holds for all its blocks, so this test may miss
        // some rates; the next one visits each of them.
        const double rate = kSampleRates[walk.below(kSampleRates.size())];
        Counts counts;
        long badBlock = -1;
        {
            // Everything in this block is counted, the settings walk included, so nothing in it
            // may allocate or lock. Results are therefore only noted here and asserted after the
            // scope has closed, since a failing assertion builds its message on the heap.
            CountingScope scope;
            for (int block = 0; block < kBlocksPerReset && badBlock < 0; ++block) {
                const tw3::ClockSettings settings = walk.settings();
                const uint32_t frames = kBlockSizes[walk.below(kBlockSizes.size())];
                const tw3::BlockPlan plan = tw3::planBlock(state, settings, rate);
                // Only the block's number is kept, not the sample index; a value of 0 or more also
                // ends the loop through its condition.
                if (GetParam().render(state, plan, lf, rf, ld, rd, frames) >= 0) badBlock = block;
            }
            counts = scope.counts();
        }
        EXPECT_EQ(badBlock, -1) << "bad sample after reset " << reset << " at " << rate << " Hz";
        EXPECT_EQ(counts, tw3::realtime::Counts{}) << "after reset " << reset;
    }
}

TEST_P(EngineRealtime, FirstBlockAfterResetAtEachRateTouchesNoHeapAndNoLock) {
    std::vector<float> lf(kMaxBlock), rf(kMaxBlock);
    std::vector<double> ld(kMaxBlock), rd(kMaxBlock);
    tw3::ClockState state;
    for (double rate : kSampleRates) {
        // The reset comes before the scope opens, so its own work is not held to the real-time
        // rule.
        tw3::resetClockState(state);
        CountingScope scope;
        const tw3::BlockPlan plan = tw3::planBlock(state, tw3::ClockSettings{}, rate);
        // The largest block is rendered straight from the reset state: 4096 frames are 512 ms at
        // 8000 Hz but about 21 ms at 192000 Hz.
        const long bad = GetParam().render(state, plan, lf, rf, ld, rd, kMaxBlock);
        // The scope stays open to the end of the iteration, so the counts are copied before the
        // assertions can add to them.
        const Counts counts = scope.counts();
        EXPECT_EQ(bad, -1) << rate << " Hz";
        EXPECT_TRUE(counts.clean()) << rate << " Hz: " << counts.allocations << " allocations, "
                                    << counts.frees << " frees, " << counts.locks << " locks";
    }
}

// Each of the three rows runs both tests above, six in all.
INSTANTIATE_TEST_SUITE_P(
    Precisions, EngineRealtime,
    testing::Values(Precision{"FloatDoubleNoise", &renderFloat<tw3::DoubleNoise>},
                    Precision{"FloatExtendedNoise", &renderFloat<tw3::ExtendedNoise>},
                    Precision{"Double", &renderDouble}),
    tw3::test::CaseNames());

}  // namespace
