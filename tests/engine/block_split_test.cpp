/*
 * Renders the same settings from the same seed in differently sized blocks and requires equal
 * samples. This holds only if everything that moves with time is carried in ClockState, and
 * planning again with unchanged settings disturbs nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/clock_engine.h"

namespace tw3 {
namespace {

constexpr uint32_t kLength = 48000 * 3;

// Renders kLength frames in blocks of the given sizes (cycled), planning every block with the
// same settings, as a host calling the plug-in with changing block sizes would.
template <typename Sample, typename Noise = DoubleNoise>
std::vector<Sample> renderInBlocks(const std::vector<uint32_t>& blockSizes) {
    ClockState state;
    resetClockState(state, [] { return 12345; });
    const ClockSettings settings{97, 11, 8.0, true, 0.8};
    std::vector<Sample> left(kLength), right(kLength);
    uint32_t done = 0;
    // Sizes of 0 still plan and render but make no progress, so a list needs at least one nonzero
    // size to end. The last block is cut to fit: with 512 it has 128 frames.
    for (size_t b = 0; done < kLength; ++b) {
        const uint32_t n = std::min(blockSizes[b % blockSizes.size()], kLength - done);
        const BlockPlan plan = planBlock(state, settings, 48000.0);
        if constexpr (std::is_same_v<Sample, float>) {
            renderClockBlock<Noise>(state, plan, left.data() + done, right.data() + done, n);
        } else {
            renderClockBlock(state, plan, left.data() + done, right.data() + done, n);
        }
        done += n;
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

template <typename Sample, typename Noise = DoubleNoise>
void expectSplitsAgree() {
    const auto whole = renderInBlocks<Sample, Noise>({512});
    // The extra parentheses keep the template's comma from splitting the macro's arguments.
    EXPECT_EQ(whole, (renderInBlocks<Sample, Noise>({100, 412})));
    EXPECT_EQ(whole, (renderInBlocks<Sample, Noise>({1})));
    EXPECT_EQ(whole, (renderInBlocks<Sample, Noise>({0, 4096, 7, 0, 333})));
}

TEST(BlockSplit, TheSameFramesWhateverTheBlockSizes) {
    expectSplitsAgree<float, DoubleNoise>();
    expectSplitsAgree<float, ExtendedNoise>();
    expectSplitsAgree<double>();
}

}  // namespace
}  // namespace tw3
