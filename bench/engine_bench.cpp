// The clock engine's cost, measured side by side with the floor of its voice: two libm sine
// calls per frame in the voice's own dependency chain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "engine/clock_engine.h"
#include "ratio_reporter.h"

namespace {

constexpr uint32_t kFrames = 4096;             // frames per iteration of the per-frame benchmarks
constexpr size_t kRecordedFrames = 96000 * 2;  // two bars at 120 bpm and 48 kHz

tw3::ClockState playingState(tw3::BlockPlan& plan) {
    tw3::ClockState state;
    tw3::resetClockState(state);
    plan = tw3::planBlock(state, tw3::ClockSettings{120, 4, 4.0, true, 0.5}, 48000.0);
    std::vector<double> warmup(48000);
    tw3::renderClockBlock(state, plan, warmup.data(), warmup.data(), 48000);  // past the silence
    return state;
}

// The engine's block render with the given form of the loop (the one renderClockBlock runs
// here, or the portable one beside it).
template <typename Sample, typename Noise, bool kPortable = false>
void engineRender(benchmark::State& bench) {
    const tw3::FrameLoop loop = kPortable ? tw3::FrameLoop::portable : tw3::fastestFrameLoop();
    tw3::BlockPlan plan;
    tw3::ClockState state = playingState(plan);
    std::vector<Sample> left(kFrames), right(kFrames);
    for (auto _ : bench) {
        if constexpr (std::is_same_v<Sample, float>) {
            tw3::renderClockBlockWith<Noise>(loop, state, plan, left.data(), right.data(), kFrames);
        } else {
            tw3::renderClockBlockWith(loop, state, plan, left.data(), right.data(), kFrames);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kFrames);
}

void BM_EngineFloat(benchmark::State& s) { engineRender<float, tw3::DoubleNoise>(s); }
void BM_EngineFloatExtendedNoise(benchmark::State& s) {
    engineRender<float, tw3::ExtendedNoise>(s);
}
void BM_EngineDouble(benchmark::State& s) { engineRender<double, tw3::DoubleNoise>(s); }
void BM_PortableLoopFloat(benchmark::State& s) { engineRender<float, tw3::DoubleNoise, true>(s); }
void BM_PortableLoopFloatExtendedNoise(benchmark::State& s) {
    engineRender<float, tw3::ExtendedNoise, true>(s);
}
void BM_PortableLoopDouble(benchmark::State& s) { engineRender<double, tw3::DoubleNoise, true>(s); }

// The floor: the voice's own chain without its clock, gate and envelope logic. The phase
// accumulates the engine's recorded envelope and feeds sin(sin(phase) * envelope * 5), so both
// sines see the same arguments as in the engine.
void BM_TwoSinBaseline(benchmark::State& bench) {
    tw3::BlockPlan plan;
    tw3::ClockState state = playingState(plan);
    std::vector<double> envelope(kRecordedFrames);
    for (double& e : envelope) {
        tw3::nextClickSample(state, plan);
        e = state.envelope;
    }
    std::vector<double> out(kFrames);
    double phase = 0.0;
    size_t start = 0;
    for (auto _ : bench) {
        const double* step = envelope.data() + start;
        for (uint32_t i = 0; i < kFrames; ++i) {
            phase = phase + step[i];
            if (phase > tw3::kTwoPi) phase = phase - tw3::kTwoPi;
            out[i] = std::sin((std::sin(phase) * step[i]) * 5.0);
        }
        start = (start + kFrames) % (kRecordedFrames - kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kFrames);
}

// Whole render calls as a front end makes them, the block plan and the float render of a block,
// at the host's block size (the argument): the cost per frame of small blocks against 512.
void BM_RenderCall(benchmark::State& bench) {
    const auto blockSize = static_cast<uint32_t>(bench.range(0));
    const tw3::ClockSettings settings{120, 4, 4.0, true, 0.5};
    tw3::BlockPlan plan;
    tw3::ClockState state = playingState(plan);
    std::vector<float> left(kFrames), right(kFrames);
    for (auto _ : bench) {
        for (uint32_t done = 0; done < kFrames; done += blockSize) {
            plan = tw3::planBlock(state, settings, 48000.0);
            tw3::renderClockBlock(state, plan, left.data() + done, right.data() + done, blockSize);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * kFrames);
}

void BM_PlanBlockSteadyTempo(benchmark::State& bench) {
    tw3::ClockState state;
    tw3::resetClockState(state);
    const tw3::ClockSettings settings{120, 32, 4.0, true, 0.5};
    for (auto _ : bench) benchmark::DoNotOptimize(tw3::planBlock(state, settings, 48000.0));
}

// Every call a new tempo, cycling through the whole range: the tone search runs each time.
void BM_PlanBlockTempoChange(benchmark::State& bench) {
    tw3::ClockState state;
    tw3::resetClockState(state);
    tw3::ClockSettings settings{tw3::kTempoMin, 32, 4.0, true, 0.5};
    for (auto _ : bench) {
        settings.tempo = settings.tempo == tw3::kTempoMax ? tw3::kTempoMin : settings.tempo + 1;
        benchmark::DoNotOptimize(tw3::planBlock(state, settings, 48000.0));
    }
}

void BM_OnePow(benchmark::State& bench) {
    double x = 5.0;
    for (auto _ : bench) {
        x = x < 19.0 ? x + 0.01 : 5.0;
        benchmark::DoNotOptimize(std::pow(x, 3.141592653589793));
    }
}

BENCHMARK(BM_EngineFloat);
BENCHMARK(BM_EngineFloatExtendedNoise);
BENCHMARK(BM_EngineDouble);
BENCHMARK(BM_PortableLoopFloat);
BENCHMARK(BM_PortableLoopFloatExtendedNoise);
BENCHMARK(BM_PortableLoopDouble);
BENCHMARK(BM_TwoSinBaseline);
BENCHMARK(BM_RenderCall)->Arg(1)->Arg(16)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_PlanBlockSteadyTempo);
BENCHMARK(BM_PlanBlockTempoChange);
BENCHMARK(BM_OnePow);

}  // namespace

int main(int argc, char** argv) {
    return tw3::bench::runWithRatios(argc, argv, [](const tw3::bench::RatioReporter& r) {
        const bool rotating = tw3::fastestFrameLoop() == tw3::FrameLoop::rotatingDither;
        std::printf("\nThe engine's block loop here: %s\n",
                    rotating ? "noise generators stepped by rotations (x86-64 BMI2)" : "portable");
        std::printf("\nRatios, measured side by side in this run:\n");
        r.printRatio("engine float / two-sine floor, per frame", "BM_EngineFloat",
                     "BM_TwoSinBaseline", 1.10);
        r.printRatio("engine float, 80-bit noise / two-sine floor", "BM_EngineFloatExtendedNoise",
                     "BM_TwoSinBaseline", 1.10);
        r.printRatio("engine double / two-sine floor, per frame", "BM_EngineDouble",
                     "BM_TwoSinBaseline", 1.10);
        r.printRatio("planBlock with a tempo change / one pow", "BM_PlanBlockTempoChange",
                     "BM_OnePow", 130.0);
        r.printRatio("planBlock at a steady tempo / one pow", "BM_PlanBlockSteadyTempo",
                     "BM_OnePow", 130.0);
        std::printf("\nCost per frame of whole render calls against 512-frame blocks:\n");
        r.printRatio("1-frame blocks / 512", "BM_RenderCall/1", "BM_RenderCall/512");
        for (const char* size : {"16", "64", "4096"}) {
            const std::string label = std::string(size) + "-frame blocks / 512";
            r.printRatio(label.c_str(), std::string("BM_RenderCall/") + size, "BM_RenderCall/512",
                         1.5);
        }
        std::printf("\nOne instance at 48 kHz stereo, float output, 512-frame blocks:\n");
        r.printCoreShare("share of one core", "BM_RenderCall/512", kFrames, 48000.0);
        if (rotating) {
            std::printf("\nThe portable loop, for comparison:\n");
            r.printRatio("portable loop, float / two-sine floor", "BM_PortableLoopFloat",
                         "BM_TwoSinBaseline");
            r.printRatio("portable loop, float, 80-bit noise / floor",
                         "BM_PortableLoopFloatExtendedNoise", "BM_TwoSinBaseline");
            r.printRatio("portable loop, double / two-sine floor", "BM_PortableLoopDouble",
                         "BM_TwoSinBaseline");
        }
    });
}
