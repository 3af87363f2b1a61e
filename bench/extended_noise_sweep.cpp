// The long comparison of the software 80-bit noise with the x87 unit: every 32-bit generator
// state, each with four clicks, in the default floating-point mode and in the Audio Unit's render
// mode (flush-to-zero and denormals-are-zero). Far more than the test suite can afford; run it by
// hand after a change to engine/extended_float.h or the noise.
//
//   extended_noise_sweep [--states N] [--threads T]
//
// The clicks of state u: zero (the noise alone, the output of every silent frame), a click
// within 300 double units of a float rounding midpoint, a click within eight subnormal float
// steps of the smallest normal float, and a random click of a random float exponent (-148 to 1).
// Exit status 0 when every case agrees, 1 on any difference (the first ones are printed), 2 for
// bad arguments or a processor without the x87 format.
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/dither_noise.h"

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TW3_SWEEP_HAS_MXCSR 1
#endif

namespace {

// A well-mixed 64-bit value from a case number (splitmix64's finaliser).
uint64_t mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

double withExponent(uint64_t bits, int exponent) {
    const uint64_t sign = bits & (uint64_t{1} << 63);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    return std::bit_cast<double>(sign | (static_cast<uint64_t>(exponent + 1023) << 52) | fraction);
}

double midpointClick(uint64_t bits) {
    constexpr uint64_t kDropped = (uint64_t{1} << 29) - 1;
    const double around = withExponent(bits, -static_cast<int>((bits >> 52) % 126));
    const auto offset = static_cast<int64_t>((bits >> 32) % 601) - 300;
    const uint64_t midpoint = (std::bit_cast<uint64_t>(around) & ~kDropped) | (uint64_t{1} << 28);
    return std::bit_cast<double>(midpoint + static_cast<uint64_t>(offset));
}

double smallestFloatClick(uint64_t bits) {
    const double offset =
        static_cast<double>(static_cast<int64_t>(bits >> 11) - (int64_t{1} << 52)) * 0x1p-198;
    const double click = 0x1p-126 + offset;
    return (bits & 1u) != 0 ? -click : click;
}

double anyExponentClick(uint64_t bits) {
    const int e = -148 + static_cast<int>((bits >> 52) % 149);  // -148 .. 0; 1 is only +-1
    return withExponent(bits, e - 1);
}

struct Tally {
    std::atomic<uint64_t> cases{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex printing;
};

void compare(double click, uint32_t state, Tally& tally, uint64_t& cases) {
    const double scale = tw3::noiseScale(static_cast<float>(click));
    const float x87 = tw3::nativeExtendedNoiseSample(click, scale, state);
    const float software = tw3::softwareExtendedSample(click, scale, state);
    ++cases;
    if (std::bit_cast<uint32_t>(x87) != std::bit_cast<uint32_t>(software)) {
        if (tally.mismatches.fetch_add(1) < 10) {
            const std::lock_guard lock(tally.printing);
            std::printf("differs: click %a state %u: x87 %#010x, software %#010x\n", click, state,
                        std::bit_cast<uint32_t>(x87), std::bit_cast<uint32_t>(software));
        }
    }
}

// States first .. last - 1, every one with each click in both modes.
void sweep(uint64_t first, uint64_t last, Tally& tally) {
#if defined(TW3_SWEEP_HAS_MXCSR)
    const unsigned defaultMode = _mm_getcsr();
    const unsigned modes[] = {defaultMode, defaultMode | 0x8040u};
#else
    const unsigned modes[] = {0u};
#endif
    uint64_t cases = 0;
    for (const unsigned mode : modes) {
#if defined(TW3_SWEEP_HAS_MXCSR)
        _mm_setcsr(mode);
#else
        static_cast<void>(mode);
#endif
        for (uint64_t u = first; u < last; ++u) {
            const auto state = static_cast<uint32_t>(u);
            const uint64_t bits = mix(u);
            compare(0.0, state, tally, cases);
            compare(midpointClick(bits), state, tally, cases);
            compare(smallestFloatClick(mix(bits)), state, tally, cases);
            compare(anyExponentClick(mix(bits ^ 0x5555u)), state, tally, cases);
        }
    }
#if defined(TW3_SWEEP_HAS_MXCSR)
    _mm_setcsr(defaultMode);
#endif
    tally.cases += cases;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t states = uint64_t{1} << 32;
    unsigned threads = 4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--states") == 0 && i + 1 < argc) {
            states = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: extended_noise_sweep [--states N] [--threads T]\n");
            return 2;
        }
    }
    if (states == 0 || states > uint64_t{1} << 32 || threads == 0) {
        std::fprintf(stderr, "states must lie within 1..2^32 and threads be at least 1\n");
        return 2;
    }
    if constexpr (!tw3::kLongDoubleIsX87Extended) {
        std::fprintf(stderr, "long double is not the x87 format here: nothing to compare with\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    Tally tally;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const uint64_t first = states * t / threads;
        const uint64_t last = states * (t + 1) / threads;
        workers.emplace_back(sweep, first, last, std::ref(tally));
    }
    for (std::thread& w : workers) w.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf(
        "%llu cases (%llu generator states, 4 clicks each, 2 floating-point modes) in "
        "%.1f s on %u threads: %llu differ from the x87 unit\n",
        static_cast<unsigned long long>(tally.cases.load()),
        static_cast<unsigned long long>(states), seconds, threads,
        static_cast<unsigned long long>(tally.mismatches.load()));
    return tally.mismatches.load() == 0 ? 0 : 1;
}
