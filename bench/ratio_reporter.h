#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tw3::bench {

// Unless the command line says otherwise: many short repetitions in random interleaving, so that
// a benchmark and its baseline see the same moods of a shared machine.
inline std::vector<char*> argumentsWithDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=12";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(),
                           [&](const char* a) { return std::string(a).rfind(flag, 0) == 0; });
    };
    if (!given("--benchmark_repetitions")) args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    if (!given("--benchmark_min_time")) args.push_back(minTime);
    return args;
}

// A console reporter that keeps the CPU time per iteration of every repetition of every
// benchmark, so that a run can end with ratios of benchmarks measured side by side. Interference
// only ever adds time, so the fastest repetitions give the steadiest ratio; the median is shown
// beside it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            times_[name].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints a / b, fastest against fastest and median against median, and whether the fastest
    // ratio meets the target (when one is given).
    void printRatio(const char* label, const std::string& a, const std::string& b,
                    double target = 0.0) const {
        const auto ta = times_.find(a), tb = times_.find(b);
        if (ta == times_.end() || tb == times_.end()) {
            std::printf("  %-52s not measured\n", label);
            return;
        }
        const double fastest = fastestOf(ta->second) / fastestOf(tb->second);
        const double median = medianOf(ta->second) / medianOf(tb->second);
        std::printf("  %-52s fastest %8.3f  median %8.3f", label, fastest, median);
        if (target > 0.0)
            std::printf("  (target <= %.2f: %s)", target, fastest <= target ? "met" : "MISSED");
        std::printf("\n");
    }

    // What `name` costs as a share of one processor core when it must keep up with `perSecond`
    // items a second (frames of audio, say), of which one iteration does `perIteration`.
    void printCoreShare(const char* label, const std::string& name, double perIteration,
                        double perSecond) const {
        const auto t = times_.find(name);
        if (t == times_.end()) {
            std::printf("  %-52s not measured\n", label);
            return;
        }
        // CPU times are in nanoseconds per iteration.
        const auto share = [&](double nanoseconds) {
            return nanoseconds / perIteration * perSecond * 1e-9 * 100.0;
        };
        std::printf("  %-52s fastest %7.3f %%  median %7.3f %%\n", label,
                    share(fastestOf(t->second)), share(medianOf(t->second)));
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

    std::map<std::string, std::vector<double>> times_;
};

// The machine a run measured: the processor model and the load average when it ended, since a
// ratio means little without them on a shared machine.
inline void printMachine() {
    std::string model = "unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    std::string load = "unknown";
    std::ifstream loadavg("/proc/loadavg");
    std::getline(loadavg, load);
    std::printf("\nProcessor: %s; load average (1, 5, 15 min, runnable/all): %s\n", model.c_str(),
                load.c_str());
}

// The main of a ratio benchmark: runs every benchmark with the defaults above, then hands the
// reporter to `printRatios`.
template <typename PrintRatios>
int runWithRatios(int argc, char** argv, PrintRatios printRatios) {
    std::vector<char*> args = argumentsWithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printMachine();
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tw3::bench
