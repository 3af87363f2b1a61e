// The cost the LV2 front end adds to the engine: run called on an instance of the built bundle,
// loaded through lilv as hosts load it, against the engine rendering the same frames directly, at
// 64- and 512-frame blocks; and Follow host against free mode, with the host's time given once
// or in every block. Runs interleave and repeat; the ratios at the end are taken from the
// fastest repetition of each, which is least disturbed by other work on the machine; the ratios
// of the medians are printed beside them.

#include <benchmark/benchmark.h>

#include <cmath>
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

// The timed runs call the instance directly: the rig's run also empties the time sequence, which
// maps its URIs through the harness's table, a host's cost rather than the plug-in's. A sequence
// left empty stays empty, since the plug-in never writes to it.
void lv2Run(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    tw3::lv2host::Rig rig(kRate, frames);
    rig.activate();
    tw3::bench::timeBlocks(run, rig.left(), rig.right(), [&] { rig.instance().run(frames); });
}

// The host's time for block k of a roll at 120 bpm in 4/4 from position 0, as a host writes it.
tw3::lv2host::PositionEvent positionOfBlock(uint64_t block, uint32_t frames) {
    const double q = static_cast<double>(block * frames) * 120.0 / 60.0 / kRate;
    const double bar = std::floor(q / 4.0);
    return tw3::lv2host::PositionEvent{.frame = static_cast<double>(block * frames),
                                       .speed = 1.0,
                                       .bar = bar,
                                       .barBeat = q - bar * 4.0,
                                       .beatUnit = 4.0,
                                       .beatsPerBar = 4.0,
                                       .beatsPerMinute = 120.0};
}

// Follow host with the time given once, at the start, as jalv gives it while nothing changes:
// the engine counts on by frames.
void lv2Follow(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    tw3::lv2host::Rig rig(kRate, frames);
    rig.activate();
    rig.time().add(0, positionOfBlock(0, frames));
    rig.run(frames);  // the position, then an empty sequence in every block after it
    tw3::bench::timeBlocks(run, rig.left(), rig.right(), [&] { rig.instance().run(frames); });
}

// Follow host with a position object in every block, as Ardour sends them: the sequences of a
// long roll written beforehand, one connected before each run.
void lv2FollowEveryBlock(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    constexpr uint64_t kBlocks = 1 << 14;
    std::vector<tw3::lv2host::TimeSequence> roll;
    roll.reserve(kBlocks);
    for (uint64_t block = 0; block < kBlocks; ++block) {
        roll.emplace_back(256);
        roll.back().add(0, positionOfBlock(block, frames));
    }
    tw3::lv2host::Rig rig(kRate, frames);
    rig.activate();
    uint64_t block = 0;
    tw3::bench::timeBlocks(run, rig.left(), rig.right(), [&] {
        rig.instance().connect(tw3::lv2host::ports().time, roll[block++ % kBlocks].sequence());
        rig.instance().run(frames);
    });
}

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(lv2Run)->Arg(64)->Arg(512);
BENCHMARK(lv2Follow)->Arg(64)->Arg(512);
BENCHMARK(lv2FollowEveryBlock)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        std::printf("\nFront-end overhead (LV2 run / engine render of the same frames):\n");
        r.printRatio("run, 64 frames", "lv2Run/64", "engineFloat/64", 1.03);
        r.printRatio("run, 512 frames", "lv2Run/512", "engineFloat/512");
        std::printf("\nFollow host against free mode (LV2 run, per frame):\n");
        r.printRatio("following, time given once, 64 frames", "lv2Follow/64", "lv2Run/64", 1.02);
        r.printRatio("following, time given once, 512 frames", "lv2Follow/512", "lv2Run/512");
        r.printRatio("following, a position every block, 64 frames", "lv2FollowEveryBlock/64",
                     "lv2Run/64");
    });
}
