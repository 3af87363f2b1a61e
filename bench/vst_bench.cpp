// The cost the VST front end adds to the engine: processReplacing and processDoubleReplacing
// called through the AEffect of the built plug-in, against the engine rendering the same frames
// directly, at 64- and 512-frame blocks. Runs interleave and repeat; the ratios at the end are
// taken from the fastest repetition of each, which is least disturbed by other work on the
// machine; the ratios of the medians are printed beside them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/clock_engine.h"
#include "tests/vst/plugin_library.h"
#include "vst/sdk/aeffect.h"

namespace {

VstIntPtr VSTCALLBACK benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

std::string pluginPath() {
    const char* overridePath = std::getenv("TW3_VST_PLUGIN");
    return overridePath != nullptr && overridePath[0] != '\0' ? overridePath : TW3_VST_PLUGIN_PATH;
}

const PluginLibrary& plugin() {
    static const PluginLibrary library(pluginPath());
    return library;
}

// The plug-in's initial settings, which the engine side plays too.
tw3::ClockSettings initialSettings() {
    return tw3::ClockSettings{.tempo = 80, .countIndex = 6, .tuple = 3.0, .triplet = false,
                              .flavor = 0.5};
}

template <typename Sample>
void engineRender(benchmark::State& run) {
    const auto frames = static_cast<uint32_t>(run.range(0));
    std::vector<Sample> left(frames), right(frames);
    tw3::ClockState state;
    tw3::resetClockState(state);
    const tw3::ClockSettings settings = initialSettings();
    for (auto _ : run) {
        const tw3::BlockPlan plan = tw3::planBlock(state, settings, 44100.0);
        tw3::renderClockBlock(state, plan, left.data(), right.data(), frames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

template <typename Sample>
void pluginProcess(benchmark::State& run) {
    const VstPluginMainProc entry = plugin().entry("VSTPluginMain");
    if (entry == nullptr) {
        run.SkipWithError(("cannot load " + pluginPath() + ": " + plugin().loadError()).c_str());
        return;
    }
    AEffect* effect = entry(&benchHost);
    if (effect == nullptr) {
        run.SkipWithError("the entry created no instance");
        return;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    const auto frames = static_cast<VstInt32>(run.range(0));
    std::vector<Sample> left(static_cast<std::size_t>(frames)), right(left.size());
    Sample* outputs[2] = {left.data(), right.data()};
    for (auto _ : run) {
        if constexpr (sizeof(Sample) == sizeof(float)) {
            effect->processReplacing(effect, nullptr, outputs, frames);
        } else {
            effect->processDoubleReplacing(effect, nullptr, outputs, frames);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void engineFloat(benchmark::State& run) { engineRender<float>(run); }
void engineDouble(benchmark::State& run) { engineRender<double>(run); }
void processReplacing(benchmark::State& run) { pluginProcess<float>(run); }
void processDoubleReplacing(benchmark::State& run) { pluginProcess<double>(run); }

BENCHMARK(engineFloat)->Arg(64)->Arg(512);
BENCHMARK(processReplacing)->Arg(64)->Arg(512);
BENCHMARK(engineDouble)->Arg(64)->Arg(512);
BENCHMARK(processDoubleReplacing)->Arg(64)->Arg(512);

// Shows every run as usual and keeps the times of each benchmark's repetitions for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            const double time = r.GetAdjustedRealTime();
            times[name].push_back(time);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\nFront-end overhead (plug-in call / engine render of the same frames):\n");
        const struct {
            const char* plugin;
            const char* engine;
        } pairs[] = {{"processReplacing", "engineFloat"},
                     {"processDoubleReplacing", "engineDouble"}};
        for (const auto& pair : pairs) {
            for (const char* block : {"64", "512"}) {
                const auto p = times.find(std::string(pair.plugin) + "/" + block);
                const auto e = times.find(std::string(pair.engine) + "/" + block);
                if (p == times.end() || e == times.end()) continue;
                const double fastestRatio = fastestOf(p->second) / fastestOf(e->second);
                const double medianRatio = medianOf(p->second) / medianOf(e->second);
                std::printf("  %-24s %4s frames: fastest %.4f (%+.2f %%), median %.4f (%+.2f %%)\n",
                            pair.plugin, block, fastestRatio, (fastestRatio - 1.0) * 100.0,
                            medianRatio, (medianRatio - 1.0) * 100.0);
            }
        }
    }

private:
    static double fastestOf(const std::vector<double>& t) {
        return *std::min_element(t.begin(), t.end());
    }
    static double medianOf(std::vector<double> t) {
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 != 0 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
    }

    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    // Unless told otherwise: repeated, interleaved runs, so both sides see the same machine.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=12";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char minTime[] = "--benchmark_min_time=0.1";
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(),
                           [&](const char* a) { return std::string(a).rfind(flag, 0) == 0; });
    };
    if (!given("--benchmark_repetitions")) args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    if (!given("--benchmark_min_time")) args.push_back(minTime);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
