// The cost the VST front end adds to the engine: processReplacing and processDoubleReplacing
// called through the AEffect of the built plug-in, against the engine rendering the same frames
// directly, at 64- and 512-frame blocks. Runs interleave and repeat; the ratios at the end are
// taken from the fastest repetition of each, which is least disturbed by other work on the
// machine; the ratios of the medians are printed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "aeffect.h"
#include "front_end_baseline.h"
#include "ratio_reporter.h"
#include "vst_harness/instance.h"
#include "vst_harness/reference_click.h"

namespace {

using tw3::vsthost::initialSettings;
using tw3::vsthost::Instance;

template <typename Sample>
void engineRender(benchmark::State& run) {
    tw3::bench::engineRender<Sample>(run, initialSettings(), 44100.0);
}

template <typename Sample>
void pluginProcess(benchmark::State& run) {
    const Instance effect;
    if (!effect) {
        run.SkipWithError(effect.problem().c_str());
        return;
    }
    effect.start(44100.0f, static_cast<VstInt32>(run.range(0)));
    const auto frames = static_cast<VstInt32>(run.range(0));
    std::vector<Sample> left(static_cast<std::size_t>(frames)), right(left.size());
    Sample* outputs[2] = {left.data(), right.data()};
    tw3::bench::timeBlocks(run, left.data(), right.data(),
                           [&] { effect.process(outputs, frames); });
}

void engineFloat(benchmark::State& run) { engineRender<float>(run); }
void engineDouble(benchmark::State& run) { engineRender<double>(run); }
void processReplacing(benchmark::State& run) { pluginProcess<float>(run); }
void processDoubleReplacing(benchmark::State& run) { pluginProcess<double>(run); }

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(processReplacing)->Arg(64)->Arg(512);
BENCHMARK(engineDouble)->Arg(64)->Arg(512);
BENCHMARK(processDoubleReplacing)->Arg(64)->Arg(512);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nFront-end overhead (plug-in call / engine render of the same frames):\n");
        r.printRatio("processReplacing, 64 frames", "processReplacing/64", "engineFloat/64", 1.03);
        r.printRatio("processReplacing, 512 frames", "processReplacing/512", "engineFloat/512");
        r.printRatio("processDoubleReplacing, 64 frames", "processDoubleReplacing/64",
                     "engineDouble/64", 1.03);
        r.printRatio("processDoubleReplacing, 512 frames", "processDoubleReplacing/512",
                     "engineDouble/512");
    });
}
