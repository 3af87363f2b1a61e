#pragma once

// What every fuzz target shares: how a broken promise ends the run (named after the target, so
// that libFuzzer keeps the input that broke it), how a value is read from the input, and what a
// host relies on of every sample. TW3_FUZZ_TARGET is the target's name (fuzz/CMakeLists.txt).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace tw3::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", TW3_FUZZ_TARGET, what);
    __builtin_trap();
}

inline void require(bool condition, const char* what) {
    if (!condition) fail(what);
}

// The values of a floating-point type that break careless arithmetic: both not-a-numbers, both
// infinities, the largest of each sign, the smallest subnormal and the smallest normal value.
template <typename Value>
constexpr std::array<Value, 8> kExtremes = {
    std::numeric_limits<Value>::quiet_NaN(),  -std::numeric_limits<Value>::quiet_NaN(),
    std::numeric_limits<Value>::infinity(),   -std::numeric_limits<Value>::infinity(),
    std::numeric_limits<Value>::max(),        std::numeric_limits<Value>::lowest(),
    std::numeric_limits<Value>::denorm_min(), std::numeric_limits<Value>::min()};

// The lists one after another, as one list.
template <typename Value, std::size_t... N>
constexpr std::array<Value, (N + ...)> joined(const std::array<Value, N>&... parts) {
    std::array<Value, (N + ...)> all{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(at)),
      at += N),
     ...);
    return all;
}

// One of `special` (the values a hostile host favours), or any bit pattern of the type: half the
// time each.
template <typename Value, std::size_t N>
Value anyValue(FuzzedDataProvider& in, const std::array<Value, N>& special) {
    static_assert(sizeof(Value) == 4 || sizeof(Value) == 8);
    using Bits = std::conditional_t<sizeof(Value) == 4, uint32_t, uint64_t>;
    if (in.ConsumeBool()) return in.PickValueInArray(special);
    return std::bit_cast<Value>(in.ConsumeIntegral<Bits>());
}

// A sample a host can play: finite and within -1..1.
template <typename Sample>
void requirePlayable(Sample sample) {
    require(std::isfinite(sample), "non-finite output sample");
    require(sample >= Sample(-1) && sample <= Sample(1), "output sample outside -1..1");
}

}  // namespace tw3::fuzz
