// Time at scale through the built VST plug-in, loaded as a host loads it.
//
// Soak: a day of audio at 48 kHz in 512-frame blocks, with all five parameters set to new values
// every three seconds of audio. Reports frames per second, the process's peak memory and how far
// its resident memory moved between the end of the first hour and the end of the day; any growth,
// and any sample that is not finite within -1..1, fails the run.
//
// Quiet stretch: the slowest, quietest settings (tempo 40, tuple 0, count 0, flavor 1), one click
// every 12 seconds and its long decay, against the initial settings' normal playing, both timed
// block by block in one loop so that both see the same machine. The cost per frame of the quiet
// stretch, over whole pulses, must be no worse than normal playing: an envelope that decays into
// subnormal numbers would show here as a multiple. Within a pulse the cost moves: the part of the
// decay whose clicks lie below the smallest normal float (every frame through the exact noise
// arithmetic) costs about twice normal playing per frame, and the silence after it far less.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "vst_harness/instance.h"

namespace {

using tw3::vsthost::RequiredInstance;

constexpr float kSoakRate = 48000.0f;
constexpr VstInt32 kBlock = 512;
constexpr uint64_t kFramesPerHour = 48000ull * 3600ull;
constexpr uint64_t kSoakFrames = 24 * kFramesPerHour;
constexpr uint64_t kFramesBetweenChanges = 3 * 48000ull;

// Resident memory now, in kB, from the kernel's view of this process.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool blockIsSound(const float* left, const float* right, VstInt32 frames) {
    bool good = true;
    for (VstInt32 i = 0; i < frames; ++i) {
        good = good && std::isfinite(left[i]) && std::isfinite(right[i]) &&
               std::fabs(left[i]) <= 1.0f && std::fabs(right[i]) <= 1.0f;
    }
    return good;
}

void Soak24HoursAt48kHz(benchmark::State& run) {
    for (auto _ : run) {
        RequiredInstance vst;
        vst.start(kSoakRate, kBlock);
        std::minstd_rand walk(24);
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};

        uint64_t badBlocks = 0;
        long residentAfterFirstHour = 0;
        uint64_t sinceChange = kFramesBetweenChanges;
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t done = 0; done < kSoakFrames; done += kBlock) {
            if (sinceChange >= kFramesBetweenChanges) {
                for (VstInt32 i = 0; i < static_cast<VstInt32>(tw3::kParameterCount); ++i) {
                    vst.setParameter(i, static_cast<float>(walk() % 10001) / 10000.0f);
                }
                sinceChange = 0;
            }
            vst.process(outputs, kBlock);
            if (!blockIsSound(left.data(), right.data(), kBlock)) ++badBlocks;
            sinceChange += kBlock;
            if (done + kBlock == kFramesPerHour) residentAfterFirstHour = residentKb();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long residentAtEnd = residentKb();

        run.counters["frames_per_second"] = static_cast<double>(kSoakFrames) / seconds;
        run.counters["times_real_time"] =
            static_cast<double>(kSoakFrames) / seconds / static_cast<double>(kSoakRate);
        run.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
        run.counters["rss_growth_kb"] = static_cast<double>(residentAtEnd - residentAfterFirstHour);
        run.counters["bad_blocks"] = static_cast<double>(badBlocks);
        if (badBlocks != 0) run.SkipWithError("a block held a sample not finite within -1..1");
        if (residentAtEnd > residentAfterFirstHour) run.SkipWithError("resident memory grew");
    }
}
BENCHMARK(Soak24HoursAt48kHz)->Iterations(1)->Unit(benchmark::kSecond);

// Renders `frames` at the instance's settings, discarding the samples.
void renderFor(const RequiredInstance& vst, uint64_t frames, std::vector<float>& left,
               std::vector<float>& right) {
    float* outputs[2] = {left.data(), right.data()};
    for (uint64_t done = 0; done < frames; done += kBlock) vst.process(outputs, kBlock);
}

void QuietStretchAgainstNormalPlaying(benchmark::State& run) {
    const auto rate = static_cast<float>(run.range(0));
    std::vector<float> left(kBlock), right(kBlock);
    RequiredInstance normal;
    normal.start(rate, kBlock);
    RequiredInstance quiet;
    quiet.start(rate, kBlock);
    const float slowestQuietest[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (VstInt32 i = 0; i < 5; ++i) quiet.setParameter(i, slowestQuietest[i]);
    // Well into the quiet settings' pulses.
    renderFor(quiet, static_cast<uint64_t>(rate) * 150, left, right);
    renderFor(normal, static_cast<uint64_t>(rate) * 10, left, right);

    float* outputs[2] = {left.data(), right.data()};
    std::chrono::duration<double, std::nano> normalTime{0}, quietTime{0};
    for (auto _ : run) {
        auto t0 = std::chrono::steady_clock::now();
        normal.process(outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
        auto t1 = std::chrono::steady_clock::now();
        quiet.process(outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
        auto t2 = std::chrono::steady_clock::now();
        normalTime += t1 - t0;
        quietTime += t2 - t1;
    }
    const auto frames = static_cast<double>(run.iterations()) * kBlock;
    run.counters["normal_ns_per_frame"] = normalTime.count() / frames;
    run.counters["quiet_ns_per_frame"] = quietTime.count() / frames;
    const double ratio = quietTime.count() / normalTime.count();
    run.counters["quiet_over_normal"] = ratio;
    // Judged only over at least one whole quiet pulse (the library's short trial runs, which
    // find the iteration count, cover a few blocks of one part of the pulse). A tenth of margin
    // for the noise of a shared machine; a subnormal stall costs multiples.
    const double quietPulseFrames = 12.0 * static_cast<double>(rate);
    if (frames >= quietPulseFrames && ratio > 1.1) {
        static std::string message;
        message =
            "the quiet stretch costs " + std::to_string(ratio) + " times normal playing per frame";
        run.SkipWithError(message.c_str());
    }
}
BENCHMARK(QuietStretchAgainstNormalPlaying)->Arg(44100)->Arg(192000)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
