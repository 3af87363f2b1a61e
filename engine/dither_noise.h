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
// channels carry the rounded click alone. The noise stays below 2^(e - 51.3) <= |click| * 2^-50.3,
// so when the click moved by |click| * 2^-49 either way still rounds to the same float, the click
// plus any noise does too (every rounding on the way is monotonic). A click that rounds to zero
// always takes the exact path: its output is the channel's noise alone.
inline bool noiseCannotMoveRounding(double click, float rounded) {
    const double reach = std::fabs(click) * 0x1p-49;
    return rounded != 0.0f && static_cast<float>(click + reach) == rounded &&
           static_cast<float>(click - reach) == rounded;
}

// One channel's output sample: the click plus that channel's noise, rounded to single precision.
inline float ditheredSample(DoubleNoise, double click, double scale, uint32_t generator) {
    const double noise = (centredDither(generator) * kNoiseDouble) * scale;
    return static_cast<float>(click + noise);
}

inline float ditheredSample(ExtendedNoise, double click, double scale, uint32_t generator) {
    static_assert(LDBL_MANT_DIG == 64, "the Audio Unit noise needs 80-bit extended long double");
    const long double noise = (static_cast<long double>(centredDither(generator)) * kNoiseExtended) *
                              static_cast<long double>(scale);
    const long double sum = static_cast<long double>(click) + noise;
    return static_cast<float>(static_cast<double>(sum));
}

}  // namespace tw3
