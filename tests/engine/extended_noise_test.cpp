// The software 80-bit noise against the x87 unit, on a processor that has both: every case must
// give the same float, bit for bit, in the default floating-point mode and in the Audio Unit's
// render mode (flush-to-zero and denormals-are-zero). Elsewhere there is no x87 to compare with,
// and the tests say so by skipping.
//
// The cases follow the output stage: the scale comes from the click's own rounding to float, as
// the block loop forms it. Families: random clicks and states; every exponent the noise can take
// (float exponents -148 to 1, and zero); clicks around every rounding midpoint of the float
// shortcut; clicks around the smallest normal float; and the generator's extreme states.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/dither_noise.h"

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TW3_TEST_HAS_MXCSR 1
#endif

namespace tw3 {
namespace {

#if defined(TW3_FEWER_NOISE_CASES)
constexpr uint64_t kCasesPerFamily = uint64_t{1} << 17;  // sanitizer and debug builds
#else
constexpr uint64_t kCasesPerFamily = uint64_t{1} << 22;
#endif

// splitmix64: a fixed, fast sequence of well-mixed 64-bit values.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    uint32_t state32() { return static_cast<uint32_t>(next() >> 32); }
};

// A double with a random sign and significand and the given unbiased exponent (normal doubles).
double clickWithExponent(uint64_t bits, int exponent) {
    const uint64_t sign = bits & (uint64_t{1} << 63);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    return std::bit_cast<double>(sign | (static_cast<uint64_t>(exponent + 1023) << 52) | fraction);
}

// The click of case i of a family.
using ClickSource = double (*)(Random&, uint64_t i);
// The generator state of case i.
using StateSource = uint32_t (*)(Random&, uint64_t i);

double randomClick(Random& r, uint64_t) {
    const uint64_t bits = r.next();
    // Mostly the range where clicks sound (down to the subnormal floats); one in eight from the
    // rest of the double range, where the output is the noise alone.
    const auto pick = static_cast<int>(r.next() % 1237);
    if (pick < 1080) return clickWithExponent(bits, -(pick % 160));
    if (pick < 1236) return clickWithExponent(bits, -160 - (pick % 862));
    return std::bit_cast<double>(bits & 0x800FFFFFFFFFFFFFu);  // subnormal double or zero
}

// Float exponents e = -148 .. 1 in turn (e = frexp exponent, the rounded value in 2^(e-1)..2^e),
// and every 151st case a zero of either sign.
double clickOfEveryExponent(Random& r, uint64_t i) {
    const uint64_t bits = r.next();
    const auto slot = static_cast<int>(i % 151);
    if (slot == 150) return (bits & 1u) != 0 ? -0.0 : 0.0;
    const int e = -148 + slot;
    if (e > 0) return (bits & 1u) != 0 ? -1.0 : 1.0;  // the only clicks of exponent 1
    return clickWithExponent(bits, e - 1);
}

// A float's rounding midpoint and up to 300 double units on either side: the clicks that the
// shortcut sends through the exact path, and those just beyond its reach of 64 units.
double clickAroundAMidpoint(Random& r, uint64_t) {
    const uint64_t bits = r.next();
    const int exponent = -static_cast<int>(r.next() % 126);  // normal floats
    const double around = clickWithExponent(bits, exponent);
    const auto offset = static_cast<int64_t>(r.next() % 601) - 300;
    constexpr uint64_t kDropped = (uint64_t{1} << 29) - 1;
    const uint64_t midpoint = (std::bit_cast<uint64_t>(around) & ~kDropped) | (uint64_t{1} << 28);
    return std::bit_cast<double>(midpoint + static_cast<uint64_t>(offset));
}

// Within eight subnormal float steps of the smallest normal float, on either side and of either
// sign: the values whose flushing depends on when tininess is decided.
double clickAroundTheSmallestFloat(Random& r, uint64_t) {
    const double offset =
        static_cast<double>(static_cast<int64_t>(r.next() >> 11) - (int64_t{1} << 52)) *
        0x1p-198;  // -8 * 2^-149 .. 8 * 2^-149
    const double click = 0x1p-126 + offset;
    return (r.next() & 1u) != 0 ? -click : click;
}

uint32_t randomState(Random& r, uint64_t) { return r.state32(); }

// The states nearest the centre and the ends of the range, in turn.
uint32_t extremeState(Random&, uint64_t i) {
    constexpr uint32_t kStates[] = {1u,          2u,          0x7FFFFFFEu, 0x7FFFFFFFu,
                                    0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    return kStates[i % 8];
}

struct Family {
    std::string name;
    ClickSource click;
    StateSource state;
    uint64_t seed;
};

enum class Mode {
    Default,
    FlushToZero
};

struct Case {
    Family family;
    Mode mode;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.family.name + (info.param.mode == Mode::Default ? "" : "UnderFlushToZero");
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.family.name << (c.mode == Mode::Default ? "" : " under flush-to-zero");
}

// MXCSR as the Audio Unit sets it around a render, for the length of a scope.
class FloatingPointMode {
public:
    explicit FloatingPointMode(Mode mode) {
#if defined(TW3_TEST_HAS_MXCSR)
        saved = _mm_getcsr();
        if (mode == Mode::FlushToZero) _mm_setcsr(saved | 0x8040u);
#else
        static_cast<void>(mode);
#endif
    }
    ~FloatingPointMode() {
#if defined(TW3_TEST_HAS_MXCSR)
        _mm_setcsr(saved);
#endif
    }
    FloatingPointMode(const FloatingPointMode&) = delete;
    FloatingPointMode& operator=(const FloatingPointMode&) = delete;

private:
    unsigned saved = 0;
};

class SoftwareExtendedNoise : public testing::TestWithParam<Case> {};

TEST_P(SoftwareExtendedNoise, EqualsTheX87UnitBitForBit) {
    if constexpr (!kLongDoubleIsX87Extended) {
        GTEST_SKIP() << "long double is not the x87 format here: no x87 result to compare with";
    }
    const Case& c = GetParam();
    Random random{c.family.seed};
    uint64_t mismatches = 0;
    std::string first;
    {
        const FloatingPointMode mode(c.mode);
        for (uint64_t i = 0; i < kCasesPerFamily; ++i) {
            const double click = c.family.click(random, i);
            const uint32_t state = c.family.state(random, i);
            const double scale = noiseScale(static_cast<float>(click));
            const float x87 = nativeExtendedNoiseSample(click, scale, state);
            const float software = softwareExtendedSample(click, scale, state);
            if (std::bit_cast<uint32_t>(x87) != std::bit_cast<uint32_t>(software)) {
                if (mismatches++ == 0) {
                    first = "click " + std::to_string(std::bit_cast<uint64_t>(click)) + " state " +
                            std::to_string(state) + ": x87 " +
                            std::to_string(std::bit_cast<uint32_t>(x87)) + ", software " +
                            std::to_string(std::bit_cast<uint32_t>(software));
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << kCasesPerFamily << " cases; first: " << first;
}

const Family kFamilies[] = {
    {"RandomClicksAndStates", randomClick, randomState, 1},
    {"EveryExponent", clickOfEveryExponent, randomState, 2},
    {"RoundingMidpoints", clickAroundAMidpoint, randomState, 3},
    {"AroundTheSmallestFloat", clickAroundTheSmallestFloat, randomState, 4},
    {"ExtremeStates", randomClick, extremeState, 5},
};

INSTANTIATE_TEST_SUITE_P(
    Families, SoftwareExtendedNoise,
    testing::Values(Case{kFamilies[0], Mode::Default}, Case{kFamilies[1], Mode::Default},
                    Case{kFamilies[2], Mode::Default}, Case{kFamilies[3], Mode::Default},
                    Case{kFamilies[4], Mode::Default}, Case{kFamilies[0], Mode::FlushToZero},
                    Case{kFamilies[1], Mode::FlushToZero}, Case{kFamilies[2], Mode::FlushToZero},
                    Case{kFamilies[3], Mode::FlushToZero}, Case{kFamilies[4], Mode::FlushToZero}),
    caseName);

TEST(SoftwareExtendedNoise, TheConstantIsTheX87One) {
    if constexpr (!kLongDoubleIsX87Extended) {
        GTEST_SKIP() << "long double is not the x87 format here";
    }
    // The x87 value as the software would hold it.
    const Extended x87 = [] {
        // Sign and exponent in bytes 8-9, the significand in bytes 0-7 (little-endian).
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &kNoiseExtended, sizeof kNoiseExtended);
        uint64_t significand = 0;
        std::memcpy(&significand, bytes, 8);
        const int signAndExponent = bytes[8] | (bytes[9] << 8);
        return Extended{(signAndExponent & 0x8000) != 0, (signAndExponent & 0x7FFF) - 16383 - 63,
                        significand};
    }();
    EXPECT_EQ(x87, kNoiseSoftwareExtended);
}

}  // namespace
}  // namespace tw3
