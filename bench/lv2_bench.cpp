// The cost the LV2 front end adds to the engine: run called on an instance of the built bundle,
// loaded through lilv as hosts load it, against the engine rendering the same frames directly, at
// 64- and 512-frame blocks. Runs interleave and repeat; the ratios at the end are taken from the
// fastest repetition of each, which is least disturbed by other work on the machine; the ratios
// of the medians are printed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/natural_parameters.h"
#include "front_end_baseline.h"
#include "lv2_harness/lv2_host.h"
#include "ratio_reporter.h"

namespace {

constexpr double kRate = 48000.0;

// The engine at the plug-in's defaults, in single precision as LV2 renders.
void engineFloat(benchmark::State& run) {
    tw3::bench::engineRender<float>(run, tw3::clockSettingsFromNatural(tw3::naturalDefaults()),
                                    kRate);
}

void lv2Run(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    tw3::lv2host::Rig rig(kRate, frames);
    rig.activate();
    tw3::bench::timeBlocks(run, rig.left(), rig.right(), [&] { rig.run(frames); });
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
