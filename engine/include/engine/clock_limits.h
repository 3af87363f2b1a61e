#pragma once

#include <bit>
#include <cstdint>

namespace tw3 {

// The ranges within which the engine's arithmetic is defined. Front ends bring whatever a host
// sends into them before a value reaches the engine: below tempo 20 the tone search leaves the
// real numbers, above the top tempo it runs longer on the audio thread, and a count index outside
// the map would read past its end.
inline constexpr int32_t kTempoMin = 40;
inline constexpr int32_t kTempoMax = 240;
inline constexpr int32_t kCountIndexMin = 0;
inline constexpr int32_t kCountIndexMax = 32;
inline constexpr double kTupleMin = 0.0;
inline constexpr double kTupleMax = 16.0;
inline constexpr double kFlavorMin = 0.0;
inline constexpr double kFlavorMax = 1.0;

// Sample rates the envelope stays stable at. Below about 17 Hz the attack weight exceeds what the
// decay can absorb and the envelope grows without bound; a zero, negative or non-finite rate
// would poison every coefficient. Real hosts run between 8 kHz and 768 kHz.
inline constexpr double kSampleRateMin = 1000.0;
inline constexpr double kSampleRateMax = 10000000.0;
inline constexpr double kFallbackSampleRate = 44100.0;

// True for every NaN, quiet or signalling, read from the bits alone: a signalling NaN raises the
// invalid-operation flag in any comparison or conversion, and some hosts trap on that flag.
template <typename Value>
constexpr bool isNotANumber(Value value) {
    static_assert(sizeof(Value) == 4 || sizeof(Value) == 8, "a float or a double");
    if constexpr (sizeof(Value) == 4) {
        return (std::bit_cast<uint32_t>(value) & 0x7fffffffu) > 0x7f800000u;
    } else {
        return (std::bit_cast<uint64_t>(value) & 0x7fffffffffffffffu) > 0x7ff0000000000000u;
    }
}

// A value from a host as the engine may use it: within lowest..highest it passes unchanged, outside
// it is clamped, and a value that is not a number counts as `fallback`.
template <typename Value>
constexpr Value clampWithFallback(Value value, Value fallback, Value lowest, Value highest) {
    if (isNotANumber(value)) return fallback;
    if (value < lowest) return lowest;
    if (value > highest) return highest;
    return value;
}

// The host's sample rate as the engine may use it: rates within the stable range pass unchanged,
// others are clamped to it, and a rate that is not a number becomes 44100 Hz.
constexpr double usableSampleRate(double hostRate) {
    return clampWithFallback(hostRate, kFallbackSampleRate, kSampleRateMin, kSampleRateMax);
}

}  // namespace tw3
