// The cost the VST 3 front end adds to the engine: process() called through the built module's
// IAudioProcessor, against the engine rendering the same frames directly, at 64- and 512-frame
// blocks in both sample sizes. The host passes its parameter changes as Ardour does: an empty
// list in every block, or (the "automated" runs) one point at the block's start for one
// parameter, which the plug-in applies before the block. The "follow" runs play Follow host on a
// rolling transport (its context filled per block as a host fills it) against the free click
// through the same process(). Runs interleave and repeat; the ratios at the end are taken from
// the fastest repetition of each, the medians printed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/normalised_parameters.h"
#include "front_end_baseline.h"
#include "ratio_reporter.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::ScriptedTransport;
using tw3::vst3host::StereoBlock;

constexpr double kRate = 44100.0;

template <typename Sample>
void engineRender(benchmark::State& run) {
    tw3::bench::engineRender<Sample>(
        run, tw3::clockSettingsFromNormalised(tw3::normalisedInitials()), kRate);
}

// The free runs switch Follow host off and pass no context; the follow runs pass a rolling
// transport at the tempo the free click plays (80 bpm, the initial Tempo).
template <typename Sample>
void pluginProcess(benchmark::State& run, bool automated, bool following = false) {
    const auto frames = static_cast<int32>(run.range(0));
    Plugin plugin;
    if (!plugin.valid()) {
        run.SkipWithError("the module made no instance");
        return;
    }
    plugin.start(kRate, frames, sizeof(Sample) == sizeof(float) ? kSample32 : kSample64);
    StereoBlock<Sample> block(frames);
    ParameterChanges changes;
    // The value the tempo holds already: the point costs its reading, not a new tone search.
    if (automated) changes.add(0, 0, static_cast<double>(0.2f));
    plugin.controller->setParamNormalized(5, following ? 1.0 : 0.0);
    ScriptedTransport transport({.sampleRate = kRate, .tempo = 80.0});
    transport.play();
    tw3::bench::timeBlocks(run, block.left(), block.right(), [&] {
        plugin.process(block, frames, &changes, following ? transport.next(frames) : nullptr);
    });
}

void engineFloat(benchmark::State& run) { engineRender<float>(run); }
void engineDouble(benchmark::State& run) { engineRender<double>(run); }
void process32(benchmark::State& run) { pluginProcess<float>(run, false); }
void process64(benchmark::State& run) { pluginProcess<double>(run, false); }
void process32Automated(benchmark::State& run) { pluginProcess<float>(run, true); }
void process64Automated(benchmark::State& run) { pluginProcess<double>(run, true); }
void process32Follow(benchmark::State& run) { pluginProcess<float>(run, false, true); }
void process64Follow(benchmark::State& run) { pluginProcess<double>(run, false, true); }

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(process32)->Arg(64)->Arg(512);
BENCHMARK(process32Automated)->Arg(64);
BENCHMARK(process32Follow)->Arg(64)->Arg(512);
BENCHMARK(engineDouble)->Arg(64)->Arg(512);
BENCHMARK(process64)->Arg(64)->Arg(512);
BENCHMARK(process64Automated)->Arg(64);
BENCHMARK(process64Follow)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nVST 3 front-end overhead (process() / engine render of the same frames):\n");
        r.printRatio("process, 32-bit, 64 frames", "process32/64", "engineFloat/64", 1.03);
        r.printRatio("process, 32-bit, 512 frames", "process32/512", "engineFloat/512");
        r.printRatio("process, 32-bit, 64 frames, a point per block", "process32Automated/64",
                     "engineFloat/64");
        r.printRatio("process, 64-bit, 64 frames", "process64/64", "engineDouble/64", 1.03);
        r.printRatio("process, 64-bit, 512 frames", "process64/512", "engineDouble/512");
        r.printRatio("process, 64-bit, 64 frames, a point per block", "process64Automated/64",
                     "engineDouble/64");
        std::printf("\nFollow host on a rolling transport against the free click, per frame:\n");
        r.printRatio("follow, 32-bit, 64 frames", "process32Follow/64", "process32/64", 1.02);
        r.printRatio("follow, 32-bit, 512 frames", "process32Follow/512", "process32/512");
        r.printRatio("follow, 64-bit, 64 frames", "process64Follow/64", "process64/64", 1.02);
    });
}
