#pragma once

// What the "front end against the engine alone" benchmarks share: the loop a block is timed in
// (its outputs kept from being optimised away, frames counted as items), and the baseline run
// through it, the engine rendering the same frames directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/clock_engine.h"

namespace tw3::bench {

// Calls `renderBlock` once per iteration; each call renders run.range(0) frames into the buffers
// at `left` and `right`.
template <typename RenderBlock>
void timeBlocks(benchmark::State& run, const void* left, const void* right,
                RenderBlock&& renderBlock) {
    for (auto _ : run) {
        renderBlock();
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

// The engine alone: planBlock and renderClockBlock for run.range(0) frames a block at `settings`
// and `sampleRate`, in the sample's precision (single precision with `Noise`'s dither).
template <typename Sample, typename Noise = DoubleNoise>
void engineRender(benchmark::State& run, const ClockSettings& settings, double sampleRate) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    std::vector<Sample> left(frames), right(frames);
    ClockState state;
    resetClockState(state);
    timeBlocks(run, left.data(), right.data(), [&] {
        const BlockPlan plan = planBlock(state, settings, sampleRate);
        if constexpr (std::is_same_v<Sample, float>) {
            renderClockBlock<Noise>(state, plan, left.data(), right.data(), frames);
        } else {
            renderClockBlock(state, plan, left.data(), right.data(), frames);
        }
    });
}

}  // namespace tw3::bench
