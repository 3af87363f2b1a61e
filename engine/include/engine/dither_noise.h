#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tw3 {

// The arithmetic of the single-precision noise. The VST builds form it in double precision; the
// Audio Unit forms it, and its sum with the click, in 80-bit extended precision.
struct DoubleNoise {};
struct ExtendedNoise {};

// The noise constant 3.553e-44 at each precision of the noise arithmetic.
inline constexpr double kNoiseDouble = 3.553e-44;
static_assert(std::bit_cast<uint64_t>(kNoiseDouble) == 0x36E95AE4E6CDEE19u);
inline constexpr long double kNoiseExtended = 3.553e-44L;

// A generator state centred on zero; exact in double precision.
constexpr double centredDither(uint32_t state) {
    return static_cast<double>(static_cast<int64_t>(state) - int64_t{2147483647});
}

// 2^(e + 62), where e is the frexp exponent of the click sample rounded to single precision
// (0 for zero). Built from the float's bits: frexp and ldexp on every frame would cost more than
// the rest of the output stage.
inline double noiseScale(float rounded) {
    const uint32_t bits = std::bit_cast<uint32_t>(rounded);
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    int e = biased - 126;
    if (biased == 0) {
        e = 0;
        if ((bits & 0x7FFFFFu) != 0) std::frexp(rounded, &e);  // subnormal float
    }
    return std::bit_cast<double>(static_cast<uint64_t>(e + 62 + 1023) << 52);
}

// Whether no noise value can move the click's rounding to single precision, so that both
// channels carry the rounded click alone. Rounding a double to float drops the low 29 bits of its
// significand, and only a pattern of 1 followed by 28 zeros there is a midpoint. The noise is at
// most about 8 units of the click's last place (3.52e-16 * 2^e, plus the sum's own rounding), so a
// click whose dropped bits lie more than 64 units from that pattern rounds the same with any noise
// added. Clicks below the smallest normal float (zero among them, whose output is the noise
// alone) always take the exact path. Integer tests on the bits: the cheapest check of all.
inline bool noiseCannotMoveRounding(double click) {
    constexpr uint64_t kDroppedBits = (uint64_t{1} << 29) - 1;
    constexpr uint64_t kMidpoint = uint64_t{1} << 28;
    constexpr uint64_t kReach = 64;
    constexpr uint64_t kSmallestNormalFloat = uint64_t{1023 - 126}
                                              << 53;  // exponent, sign shifted out
    const uint64_t bits = std::bit_cast<uint64_t>(click);
    const uint64_t dropped = bits & kDroppedBits;
    return (bits << 1) >= kSmallestNormalFloat && dropped - (kMidpoint - kReach) > 2 * kReach;
}

// One channel's output sample: the click plus that channel's noise, rounded to single precision.
inline float ditheredSample(DoubleNoise, double click, double scale, uint32_t generator) {
    const double noise = (centredDither(generator) * kNoiseDouble) * scale;
    return static_cast<float>(click + noise);
}

inline float ditheredSample(ExtendedNoise, double click, double scale, uint32_t generator) {
    static_assert(LDBL_MANT_DIG == 64, "the Audio Unit noise needs 80-bit extended long double");
    const long double noise =
        (static_cast<long double>(centredDither(generator)) * kNoiseExtended) *
        static_cast<long double>(scale);
    const long double sum = static_cast<long double>(click) + noise;
    return static_cast<float>(static_cast<double>(sum));
}

}  // namespace tw3
