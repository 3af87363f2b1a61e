// The cost the CLAP front end adds to the engine: process() called through the built file's
// clap_plugin_t, against the engine rendering the same frames directly, at 64- and 512-frame
// blocks. The host passes its events as Qtractor does, an empty list in every block, or (the
// "automated" runs) one parameter value at the block's first frame; a free-running host gives no
// transport. The follow runs give a rolling transport with every block and time the follow mode
// against the free one. Runs interleave and repeat; the ratios at the end are taken from the
// fastest repetition of each, the medians printed beside them.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "clap_harness/clap_host.h"
#include "engine/normalised_parameters.h"
#include "front_end_baseline.h"
#include "ratio_reporter.h"

namespace {

using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::Plugin;
using tw3::claphost::StereoBlock;

constexpr double kRate = 44100.0;

void engineFloat(benchmark::State& run) {
    tw3::bench::engineRender<float>(
        run, tw3::clockSettingsFromNormalised(tw3::normalisedInitials()), kRate);
}

enum class Kind {
    free,
    automated,
    following
};

void pluginProcess(benchmark::State& run, Kind kind) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    Host host;
    Plugin plugin(host);
    if (!plugin.valid()) {
        run.SkipWithError("the plug-in made no instance");
        return;
    }
    plugin.startAsQtractor(kRate, frames);
    StereoBlock block(frames);
    EventList events;
    // The value the tempo holds already: the event costs its reading, not a new tone search.
    if (kind == Kind::automated) events.addValue(0, 0, 80.0);
    // A rolling transport at 120 bpm, its position moving on by each block's frames.
    double position = 0.0;
    const double quartersPerBlock = frames / kRate * 2.0;
    clap_event_transport_t transport = tw3::claphost::transportAt(true, 0.0, 0.0, 120.0);
    const bool following = kind == Kind::following;
    tw3::bench::timeBlocks(run, block.left(), block.right(), [&] {
        if (following) {
            transport.song_pos_beats =
                static_cast<clap_beattime>(position * static_cast<double>(CLAP_BEATTIME_FACTOR));
            position += quartersPerBlock;
        }
        plugin.process(block, frames, &events, following ? &transport : nullptr);
    });
}

void process32(benchmark::State& run) { pluginProcess(run, Kind::free); }
void process32Automated(benchmark::State& run) { pluginProcess(run, Kind::automated); }
void process32Following(benchmark::State& run) { pluginProcess(run, Kind::following); }

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(process32)->Arg(64)->Arg(512);
BENCHMARK(process32Automated)->Arg(64);
BENCHMARK(process32Following)->Arg(64)->Arg(512);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nCLAP front-end overhead (process() / engine render of the same frames):\n");
        r.printRatio("process, 64 frames", "process32/64", "engineFloat/64", 1.03);
        r.printRatio("process, 512 frames", "process32/512", "engineFloat/512");
        r.printRatio("process, 64 frames, a value per block", "process32Automated/64",
                     "engineFloat/64");
        std::printf("\nFollow host against the free click, both through process():\n");
        r.printRatio("following, 64 frames", "process32Following/64", "process32/64");
        r.printRatio("following, 512 frames", "process32Following/512", "process32/512");
    });
}
