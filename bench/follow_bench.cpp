// The follow mode's cost against free mode: whole render calls as a front end makes them, at a
// host's block size, float output, the transport rolling at a fractional tempo with a position
// in every block (as Ardour sends it) or only at the start (as LV2 hosts may).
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
constexpr double kHostTempo = 93.7;
constexpr double kQuartersPerFrame = kHostTempo / (60.0 * kRate);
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
template <bool kPositionEveryBlock>
void followRenderCall(benchmark::State& bench) {
    const auto blockSize = static_cast<uint32_t>(bench.range(0));
    tw3::ClockState state;
    tw3::resetClockState(state);
    tw3::FollowClock follow;
    tw3::resetFollowClock(follow);
    std::vector<float> left(kFrames), right(kFrames);
    double frame = 0.0;
    tw3::HostTime time;
    time.playing = true;
    time.hasTempo = true;
    time.tempo = kHostTempo;
    time.hasMeter = true;
    const auto hostTimeNow = [&] {
        if (kPositionEveryBlock || frame == 0.0) {
            time.hasPosition = true;
            time.position = frame * kQuartersPerFrame;
            time.hasBarStart = true;
            time.barStart = std::floor(time.position * 0.25) * 4.0;
        } else {
            time.hasPosition = false;
            time.hasBarStart = false;
        }
        frame += blockSize;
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

BENCHMARK(BM_FreeRenderCall)->Arg(64)->Arg(512);
BENCHMARK(BM_FollowRenderCall)->Arg(64)->Arg(512);
BENCHMARK(BM_FollowRunOnRenderCall)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nFollow mode against free mode, per frame, measured side by side:\n");
        r.printRatio("follow / free, 64-frame blocks, position each block",
                     "BM_FollowRenderCall/64", "BM_FreeRenderCall/64", 1.02);
        r.printRatio("follow / free, 64-frame blocks, position at start",
                     "BM_FollowRunOnRenderCall/64", "BM_FreeRenderCall/64", 1.02);
        r.printRatio("follow / free, 512-frame blocks, position each block",
                     "BM_FollowRenderCall/512", "BM_FreeRenderCall/512", 1.02);
    });
}
