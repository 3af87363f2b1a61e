#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/extended_float.h"

namespace tw3 {

// The arithmetic of the single-precision noise. The VST builds form it in double precision; the
// Audio Unit forms it, and its sum with the click, in 80-bit extended precision.
struct DoubleNoise {};
struct ExtendedNoise {};

// The noise constant 3.553e-44 at each precision of the noise arithmetic.
inline constexpr double kNoiseDouble = 3.553e-44;
static_assert(std::bit_cast<uint64_t>(kNoiseDouble) == 0x36E95AE4E6CDEE19u);
inline constexpr long double kNoiseExtended = 3.553e-44L;

// Whether long double is the x87 80-bit format, so that the processor can do the noise itself.
inline constexpr bool kLongDoubleIsX87Extended =
    std::numeric_limits<long double>::radix == 2 &&
    std::numeric_limits<long double>::digits == 64 &&
    std::numeric_limits<long double>::min_exponent == -16381 &&
    std::numeric_limits<long double>::max_exponent == 16384;
static_assert(!kLongDoubleIsX87Extended ||
              static_cast<long double>(0xCAD727366F70C47Du) * 0x1p-208L == kNoiseExtended);

// The same extended value for the software arithmetic: sign 0, biased exponent 0x3F6E,
// significand 0xCAD727366F70C47D (the assertion above ties it to 3.553e-44L where the processor
// has the format).
inline constexpr Extended kNoiseSoftwareExtended{false, 0x3F6E - 16383 - 63, 0xCAD727366F70C47Du};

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
// alone) always take the exact path. Integer tests on the bits: the cheapest check of all. The
// first form is the test of the dropped bits alone, for a click known to be at least the smallest
// normal float.
inline bool noiseCannotMoveRoundingOfNormalClick(double click) {
    constexpr uint64_t kDroppedBits = (uint64_t{1} << 29) - 1;
    constexpr uint64_t kMidpoint = uint64_t{1} << 28;
    constexpr uint64_t kReach = 64;
    // The distance above kMidpoint - kReach, around the circle of the dropped bits.
    const uint64_t above = (std::bit_cast<uint64_t>(click) - (kMidpoint - kReach)) & kDroppedBits;
    return above > 2 * kReach;
}

inline bool noiseCannotMoveRounding(double click) {
    constexpr uint64_t kSmallestNormalFloat = uint64_t{1023 - 126}
                                              << 53;  // exponent, sign shifted out
    const uint64_t bits = std::bit_cast<uint64_t>(click);
    return (bits << 1) >= kSmallestNormalFloat && noiseCannotMoveRoundingOfNormalClick(click);
}

// One channel's output sample: the click plus that channel's noise, rounded to single precision.
inline float ditheredSample(DoubleNoise, double click, double scale, uint32_t generator) {
    const double noise = (centredDither(generator) * kNoiseDouble) * scale;
    return static_cast<float>(click + noise);
}

// The 80-bit noise on a processor whose long double is the x87 format: the x87 unit itself. (Its
// name carries ExtendedNoise: the 32-bit Windows build allows x87 arithmetic only there.)
inline float nativeExtendedNoiseSample(double click, double scale, uint32_t generator) {
    const long double noise =
        (static_cast<long double>(centredDither(generator)) * kNoiseExtended) *
        static_cast<long double>(scale);
    const long double sum = static_cast<long double>(click) + noise;
    return static_cast<float>(static_cast<double>(sum));
}

// A click that lies below the smallest normal float by less than a quarter of the float's last
// place there, and so rounds up to it. x86 decides whether a result is tiny after rounding, so such
// a click becomes the smallest normal float, flush-to-zero or not. Arm decides before rounding:
// under FPCR.FZ it flushes the same click to zero. Nothing else in the noise meets that
// difference (see softwareExtendedSample).
inline bool roundsUpToSmallestFloat(double x) {
    constexpr double kSmallestNormalFloat = 0x1p-126;
    constexpr double kLowestRoundingUp =
        kSmallestNormalFloat - 0x1p-151;  // the tie rounds up, to even
    const double magnitude = std::fabs(x);
    return magnitude >= kLowestRoundingUp && magnitude < kSmallestNormalFloat;
}

// x rounded to single precision with tininess decided after rounding, as x86 does.
inline float floatDecidingTinyAfterRounding(double x) {
    if (roundsUpToSmallestFloat(x)) return x < 0.0 ? -FLT_MIN : FLT_MIN;
    return static_cast<float>(x);
}

// The 80-bit noise in software (extended_float.h): the x87 results bit for bit, on any processor.
//
// Where flush-to-zero can reach it: the noise itself stays far above the subnormal range of any
// format (at least about 2^-230 when it is not 0), the extended operations are integer arithmetic,
// and rounding the sum to double is done here in integers, subnormals included, as the x87 store
// does. That leaves the two roundings to single precision, which the processor does: the caller's
// rounding of the click, which picks the noise's scale, and the rounding of the sum. Flushing
// either is the same on x86 (MXCSR FTZ and DAZ, which the Audio Unit sets around its render) and on
// Arm (FPCR.FZ) except for a value that rounds up to the smallest normal float
// (roundsUpToSmallestFloat): x86 keeps it, Arm flushes it. So such a click takes the scale of the
// smallest normal float whatever the caller's rounding gave, and such a sum rounds as x86 rounds
// it. On x86 both corrections change nothing.
//
// In the click voice (double precision, before the noise) the same rule flushes a product that
// rounds up to the smallest normal double on Arm and keeps it on x86: the envelope's decay onto
// it, or the sine times the envelope. The click of such a frame is a zero on Arm and at most
// 5 * 2^-1022 on x86, its float rounding is a zero on both, so the noise's scale is the same, and
// the channel's noise (at least 2^-82 unless the generator's centred state is 0) swallows either
// click in the extended sum: the sample is the same. Only if the centred state were 0 on such a
// frame, with a negative click, would the zero sample's sign differ (-0 on x86, where the tiny
// click survives to the float rounding, +0 on Arm, where -0 + +0 is +0): one state in 2^32 on a
// frame that needs an exact product within 2^-54 of the smallest normal double.
inline float softwareExtendedSample(double click, double scale, uint32_t generator) {
    if (roundsUpToSmallestFloat(click)) scale = 0x1p-63;  // 2^(e + 62) with e = -125
    const Extended noise =
        multiply(multiply(extendedFromDouble(centredDither(generator)), kNoiseSoftwareExtended),
                 extendedFromDouble(scale));
    return floatDecidingTinyAfterRounding(toDouble(add(extendedFromDouble(click), noise)));
}

inline float ditheredSample(ExtendedNoise, double click, double scale, uint32_t generator) {
    if constexpr (kLongDoubleIsX87Extended) {
        return nativeExtendedNoiseSample(click, scale, generator);
    } else {
        return softwareExtendedSample(click, scale, generator);
    }
}

}  // namespace tw3
