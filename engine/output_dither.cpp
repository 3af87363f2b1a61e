#include "engine/output_dither.h"

#include <bit>
#include <cfloat>
#include <cmath>

#include "engine/click_voice.h"

namespace tw3 {
namespace {

// The noise constant 3.553e-44 at each precision of the noise arithmetic.
constexpr double kNoiseDouble = 3.553e-44;
static_assert(std::bit_cast<uint64_t>(kNoiseDouble) == 0x36E95AE4E6CDEE19u);
constexpr long double kNoiseExtended = 3.553e-44L;

// A generator state centred on zero; exact in double precision.
constexpr double centred(uint32_t u) {
    return static_cast<double>(static_cast<int64_t>(u) - int64_t{2147483647});
}

// 2^(e + 62), where e is the frexp exponent of the click sample rounded to single precision
// (0 for zero). Built from the float's bits: frexp and ldexp per frame would cost more than the
// rest of the output stage.
inline double noiseScale(double click) {
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(click));
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    int e = biased - 126;
    if (biased == 0) {
        e = 0;
        if ((bits & 0x7FFFFFu) != 0) std::frexp(static_cast<float>(click), &e);  // subnormal
    }
    return std::bit_cast<double>(static_cast<uint64_t>(e + 62 + 1023) << 52);
}

inline float dithered(DoubleNoise, double click, double scale, uint32_t state) {
    const double noise = (centred(state) * kNoiseDouble) * scale;
    return static_cast<float>(click + noise);
}

inline float dithered(ExtendedNoise, double click, double scale, uint32_t state) {
    static_assert(LDBL_MANT_DIG == 64, "the Audio Unit noise needs 80-bit extended long double");
    const long double noise =
        (static_cast<long double>(centred(state)) * kNoiseExtended) * static_cast<long double>(scale);
    const long double sum = static_cast<long double>(click) + noise;
    return static_cast<float>(static_cast<double>(sum));
}

}  // namespace

template <typename Noise>
void renderClockBlock(ClockState& state, const BlockPlan& plan, float* left, float* right,
                      uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        const double click = nextClickSample(state, plan);
        advanceDither(state);
        const double scale = noiseScale(click);
        left[i] = dithered(Noise{}, click, scale, state.ditherL);
        right[i] = dithered(Noise{}, click, scale, state.ditherR);
    }
}

template void renderClockBlock<DoubleNoise>(ClockState&, const BlockPlan&, float*, float*,
                                            uint32_t);
template void renderClockBlock<ExtendedNoise>(ClockState&, const BlockPlan&, float*, float*,
                                              uint32_t);

void renderClockBlock(ClockState& state, const BlockPlan& plan, double* left, double* right,
                      uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        const double click = nextClickSample(state, plan);
        advanceDither(state);
        left[i] = click;
        right[i] = click;
    }
}

}  // namespace tw3
