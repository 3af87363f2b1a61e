// The cost the LV2 front end adds to the engine: run called on an instance of the built bundle,
// loaded through lilv as hosts load it, against the engine rendering the same frames directly, at
// 64- and 512-frame blocks. Runs interleave and repeat; the ratios at the end are taken from the
// fastest repetition of each, which is least disturbed by other work on the machine; the ratios
// of the medians are printed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/clock_engine.h"
#include "engine/natural_parameters.h"
#include "lv2_harness/lv2_host.h"
#include "ratio_reporter.h"

namespace {

constexpr double kRate = 48000.0;

// The plug-in's defaults, which the engine side plays too.
tw3::ClockSettings defaultSettings() {
    return tw3::clockSettingsFromNatural(tw3::naturalDefaults());
}

void engineFloat(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    std::vector<float> left(frames), right(frames);
    tw3::ClockState state;
    tw3::resetClockState(state);
    const tw3::ClockSettings settings = defaultSettings();
    for (auto _ : run) {
        const tw3::BlockPlan plan = tw3::planBlock(state, settings, kRate);
        tw3::renderClockBlock<tw3::DoubleNoise>(state, plan, left.data(), right.data(), frames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void lv2Run(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    tw3::lv2host::Rig rig(kRate, frames);
    rig.activate();
    for (auto _ : run) {
        rig.run(frames);
        benchmark::DoNotOptimize(rig.left());
        benchmark::DoNotOptimize(rig.right());
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(lv2Run)->Arg(64)->Arg(512);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nFront-end overhead (LV2 run / engine render of the same frames):\n");
        r.printRatio("run, 64 frames", "lv2Run/64", "engineFloat/64", 1.03);
        r.printRatio("run, 512 frames", "lv2Run/512", "engineFloat/512");
    });
}
