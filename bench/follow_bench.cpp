// The follow mode's cost against free mode: whole render calls as a front end makes them, at a
// host's block size, float output, the transport rolling with a position in every block (as
// Ardour sends it) or only at the start (as LV2 hosts may). The host's tempo is the free mode's,
// so that both play the same clicks and the ratio is the mode's own cost; a fractional tempo
// beside it shows that the fraction costs nothing more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clock_engine.h"
#include "engine/follow_clock.h"
#include "ratio_reporter.h"

namespace {

constexpr uint32_t kFrames = 4096;  // frames per iteration
constexpr double kRate = 48000.0;
const tw3::ClockSettings kSettings{94, 4, 4.0, true, 0.5};

// Free mode past its first silence.
void BM_FreeRenderCall(benchmark::State& bench) {
    const auto blockSize = static_cast<uint32_t>(bench.range(0));
    tw3::ClockState state;
    tw3::resetClockState(state);
    std::vector<float> left(kFrames), right(kFrames);
    for (uint32_t done = 0; done < 48000; done += blockSize) {
        const tw3::BlockPlan plan = tw3::planBlock(state, kSettings, kRate);
        tw3::renderClockBlock(state, plan, left.data(), right.data(), blockSize);
    }
    for (auto _ : bench) {
        for (uint32_t done = 0; done < kFrames; done += blockSize) {
            const tw3::BlockPlan plan = tw3::planBlock(state, kSettings, kRate);
            tw3::renderClockBlock(state, plan, left.data() + done, right.data() + done, blockSize);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kFrames);
}

// The follow mode: the host's time at each block, its position from the host's own frame count.
template <bool kPositionEveryBlock, bool kFractionalTempo = false>
void followRenderCall(benchmark::State& bench) {
    const double hostTempo = kFractionalTempo ? 93.7 : static_cast<double>(kSettings.tempo);
    const double quartersPerFrame = hostTempo / (60.0 * kRate);
    const auto blockSize = static_cast<uint32_t>(bench.range(0));
    tw3::ClockState state;
    tw3::resetClockState(state);
    tw3::FollowClock follow;
    tw3::resetFollowClock(follow);
    std::vector<float> left(kFrames), right(kFrames);
    // The host's counters, carried on block by block as a host carries its own.
    tw3::HostTime time;
    time.playing = true;
    time.hasTempo = true;
    time.tempo = hostTempo;
    time.hasMeter = true;
    time.hasPosition = true;
    time.hasBarStart = true;
    double position = 0.0;
    double barStart = 0.0;
    bool first = true;
    const double blockQuarters = blockSize * quartersPerFrame;
    const auto hostTimeNow = [&]() -> const tw3::HostTime& {
        const bool given = kPositionEveryBlock || first;
        time.hasPosition = given;
        time.hasBarStart = given;
        time.position = position;
        time.barStart = barStart;
        first = false;
        position = position + blockQuarters;
        if (position >= barStart + 4.0) barStart = barStart + 4.0;
        return time;
    };
    for (uint32_t done = 0; done < 48000; done += blockSize) {
        tw3::renderFollowBlock(state, follow, kSettings, kRate, hostTimeNow(), left.data(),
                               right.data(), blockSize);
    }
    for (auto _ : bench) {
        for (uint32_t done = 0; done < kFrames; done += blockSize) {
            tw3::renderFollowBlock(state, follow, kSettings, kRate, hostTimeNow(),
                                   left.data() + done, right.data() + done, blockSize);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kFrames);
}

void BM_FollowRenderCall(benchmark::State& s) { followRenderCall<true>(s); }
void BM_FollowRunOnRenderCall(benchmark::State& s) { followRenderCall<false>(s); }
void BM_FollowFractionalRenderCall(benchmark::State& s) { followRenderCall<true, true>(s); }

BENCHMARK(BM_FreeRenderCall)->Arg(64)->Arg(512);
BENCHMARK(BM_FollowRenderCall)->Arg(64)->Arg(512);
BENCHMARK(BM_FollowRunOnRenderCall)->Arg(64);
BENCHMARK(BM_FollowFractionalRenderCall)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nFollow mode against free mode, per frame, measured side by side:\n");
        r.printRatio("follow / free, 64-frame blocks, position each block",
                     "BM_FollowRenderCall/64", "BM_FreeRenderCall/64", 1.02);
        r.printRatio("follow / free, 64-frame blocks, position at start",
                     "BM_FollowRunOnRenderCall/64", "BM_FreeRenderCall/64", 1.02);
        r.printRatio("follow at 93.7 bpm / free at 94, 64-frame blocks",
                     "BM_FollowFractionalRenderCall/64", "BM_FreeRenderCall/64");
        r.printRatio("follow / free, 512-frame blocks, position each block",
                     "BM_FollowRenderCall/512", "BM_FreeRenderCall/512", 1.02);
    });
}
