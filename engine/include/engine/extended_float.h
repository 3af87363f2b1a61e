#pragma once

// The x87 80-bit extended format in software: a 64-bit significand with an explicit leading bit,
// each operation rounded once to 64 bits, ties to even, as the x87 unit does at 64-bit precision.
// It gives the x87 results on processors whose long double is another format (a plain double on
// Apple silicon, IEEE binary128 on 64-bit Arm Linux).
//
// Only what the Audio Unit's noise needs: exact conversion from double, multiplication, addition
// and rounding to double. The noise's values lie between about 2^-230 and 2, and a click can be as
// small as the smallest subnormal double, 2^-1074: all far inside the format's normal range
// (2^-16382 to 2^16384), so the exponent is a plain integer here and never meets the format's
// limits. Infinities and NaNs never reach the noise and have no form here.

#include <bit>
#include <cstdint>
#include <utility>

namespace tw3 {

// value = (-1)^negative * significand * 2^exponent; the significand's bit 63 is set, or the
// significand is 0 for a zero of either sign.
struct Extended {
    bool negative = false;
    int exponent = 0;
    uint64_t significand = 0;

    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

namespace extended_detail {

// An unsigned 128-bit integer from two 64-bit halves, with only the operations the rounding needs.
// Written out rather than taken from the compiler, which offers none on 32-bit targets: one
// arithmetic on every processor, the one the x87 comparison tests.
struct Wide {
    uint64_t high = 0;
    uint64_t low = 0;

    constexpr Wide() = default;
    constexpr Wide(uint64_t value) : low(value) {}  // NOLINT: widening, as an integer would
    constexpr Wide(uint64_t h, uint64_t l) : high(h), low(l) {}

    friend constexpr bool operator==(const Wide&, const Wide&) = default;
    friend constexpr bool operator<(const Wide& a, const Wide& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    friend constexpr bool operator>(const Wide& a, const Wide& b) { return b < a; }
    friend constexpr Wide operator+(const Wide& a, const Wide& b) {
        const uint64_t sumLow = a.low + b.low;
        return {a.high + b.high + (sumLow < a.low ? 1u : 0u), sumLow};
    }
    friend constexpr Wide operator-(const Wide& a, const Wide& b) {
        return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
    }
    friend constexpr Wide operator&(const Wide& a, const Wide& b) {
        return {a.high & b.high, a.low & b.low};
    }
    constexpr Wide& operator|=(const Wide& b) {
        high |= b.high;
        low |= b.low;
        return *this;
    }
    // Shifts by 0 to 127 places.
    friend constexpr Wide operator<<(const Wide& a, int n) {
        if (n == 0) return a;
        if (n >= 64) return {a.low << (n - 64), 0};
        return {(a.high << n) | (a.low >> (64 - n)), a.low << n};
    }
    friend constexpr Wide operator>>(const Wide& a, int n) {
        if (n == 0) return a;
        if (n >= 64) return {0, a.high >> (n - 64)};
        return {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
    }
    explicit constexpr operator uint64_t() const { return low; }
};

// The exact product of two 64-bit integers, from four 32-bit partial products.
constexpr Wide product(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow;
    const uint64_t highLow = aHigh * bLow;
    const uint64_t lowHigh = aLow * bHigh;
    const uint64_t highHigh = aHigh * bHigh;
    const uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

constexpr int highestBit(const Wide& v) {
    return v.high != 0 ? 127 - std::countl_zero(v.high) : 63 - std::countl_zero(v.low);
}

// The exact value v * 2^exponent (v nonzero) rounded to 64 significant bits, ties to even.
constexpr Extended rounded(bool negative, Wide v, int exponent) {
    const int top = highestBit(v);
    if (top <= 63) return {negative, exponent - (63 - top), static_cast<uint64_t>(v) << (63 - top)};
    const int dropped = top - 63;
    auto kept = static_cast<uint64_t>(v >> dropped);
    const Wide rest = v & ((Wide{1} << dropped) - 1);
    const Wide half = Wide{1} << (dropped - 1);
    exponent += dropped;
    if (rest > half || (rest == half && (kept & 1u) != 0)) {
        ++kept;
        if (kept == 0) {  // carried out of the top: 2^64 is 2^63 one exponent up
            kept = uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {negative, exponent, kept};
}

}  // namespace extended_detail

// Exact: every double, subnormals included, is an extended number.
constexpr Extended extendedFromDouble(double x) {
    const auto bits = std::bit_cast<uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FFu);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0 && fraction == 0) return {negative, 0, 0};
    // A subnormal has no hidden bit and the exponent of the smallest normal.
    const uint64_t significand = biased != 0 ? fraction | (uint64_t{1} << 52) : fraction;
    const int exponent = (biased != 0 ? biased : 1) - 1075;
    const int shift = std::countl_zero(significand);
    return {negative, exponent - shift, significand << shift};
}

constexpr Extended multiply(const Extended& a, const Extended& b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) return {negative, 0, 0};
    return extended_detail::rounded(
        negative, extended_detail::product(a.significand, b.significand), a.exponent + b.exponent);
}

constexpr Extended add(Extended a, Extended b) {
    using extended_detail::Wide;
    if (b.significand == 0) return a.significand != 0 ? a : Extended{a.negative && b.negative};
    if (a.significand == 0) return b;
    // Normalised significands: the larger exponent is the larger magnitude.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand))
        std::swap(a, b);
    // The larger operand in bits 62..125 of a 128-bit word; the smaller shifted down to it. Up to
    // 62 places nothing is lost. Further down, whatever falls off is kept as one sticky bit in
    // bit 0, which lies at least two places below the rounding position of any result (a sum or
    // difference then has its top bit at 124 or higher): that decides every rounding as the
    // exact value would, ties included.
    constexpr int kLowBits = 62;
    const int distance = a.exponent - b.exponent;
    const Wide large = Wide{a.significand} << kLowBits;
    const Wide full = Wide{b.significand} << kLowBits;
    Wide small = 1;
    if (distance < 126) {
        small = full >> distance;
        if ((small << distance) != full) small |= 1;
    }
    const int exponent = a.exponent - kLowBits;
    if (a.negative == b.negative)
        return extended_detail::rounded(a.negative, large + small, exponent);
    const Wide difference = large - small;
    if (difference == 0) return {};  // x - x is +0 when rounding to nearest
    return extended_detail::rounded(a.negative, difference, exponent);
}

// Rounded to the nearest double, ties to even, with gradual underflow: what an x87 store to a
// double does.
constexpr double toDouble(const Extended& x) {
    const uint64_t sign = x.negative ? uint64_t{1} << 63 : 0;
    if (x.significand == 0) return std::bit_cast<double>(sign);
    // The leading bit stands for 2^lead. A normal double keeps 53 bits of the 64; below the
    // smallest normal, the grid is 2^-1074 whatever the value.
    const int lead = x.exponent + 63;
    const int dropped = lead >= -1022 ? 11 : 11 + (-1022 - lead);
    uint64_t kept = 0;
    if (dropped < 64) {
        kept = x.significand >> dropped;
        const uint64_t rest = x.significand & ((uint64_t{1} << dropped) - 1);
        const uint64_t half = uint64_t{1} << (dropped - 1);
        if (rest > half || (rest == half && (kept & 1u) != 0)) ++kept;
    } else if (dropped == 64 && x.significand > uint64_t{1} << 63) {
        kept = 1;  // more than half of the smallest subnormal; exactly half ties to zero
    }
    if (lead < -1022)
        return std::bit_cast<double>(sign | kept);  // 2^52 carried is the smallest normal
    // kept lies in 2^52..2^53; a carry to 2^53 moves into the exponent field.
    const auto biased = static_cast<uint64_t>(lead + 1023);
    return std::bit_cast<double>(sign | ((biased << 52) + (kept - (uint64_t{1} << 52))));
}

}  // namespace tw3
