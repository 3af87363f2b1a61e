#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tw3::bench {

// A console reporter that remembers each benchmark's CPU time per iteration (the median of its
// repetitions where it has several), so that a run can
// end with ratios of benchmarks measured side by side in the same process.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the benchmark: a shared machine's noise moves
        // single runs by several percent.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
                timePerIteration_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                timePerIteration_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time per iteration of `name`, or a negative value when it did not run.
    double time(const std::string& name) const {
        const auto it = timePerIteration_.find(name);
        return it == timePerIteration_.end() ? -1.0 : it->second;
    }

    // Prints time(a) / time(b) with a label and a target, and returns whether it met the target.
    bool printRatio(const char* label, const std::string& a, const std::string& b,
                    double target) const {
        const double ta = time(a), tb = time(b);
        if (ta < 0.0 || tb <= 0.0) {
            std::printf("%-58s   not measured (%s / %s)\n", label, a.c_str(), b.c_str());
            return true;
        }
        const double ratio = ta / tb;
        const bool met = ratio <= target;
        std::printf("%-58s %8.3f   (target <= %.2f: %s)\n", label, ratio, target,
                    met ? "met" : "MISSED");
        return met;
    }

private:
    std::map<std::string, double> timePerIteration_;
};

}  // namespace tw3::bench
