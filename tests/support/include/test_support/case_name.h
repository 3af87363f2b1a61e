#pragma once

// Names of parameterised test cases. GoogleTest accepts letters, digits and underscores in a
// case's name, and CTest, `--gtest_filter` and a test's history find a case by that name, so it
// is made from the case's fields: the same in every build, never from the bytes of the case.
//
//   caseName("Fastest", 192000.0, "Triplet")   -> "Fastest_192000_Triplet"
//   caseName("Tuple", 2.5, "Flavor", -0.25)    -> "Tuple_2p5_Flavor_Minus0p25"
//
// With `CaseNames` as the name generator, INSTANTIATE_TEST_SUITE_P names each case by the
// `caseNameOf(const Case&)` declared beside the case type, or else by the case's `name` member.

#include <cmath>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace tw3::test {

// Letters and digits kept; every run of other characters becomes one underscore, none at the ends.
inline std::string namePart(std::string_view text) {
    std::string part;
    bool pendingSeparator = false;
    for (const char c : text) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            pendingSeparator = !part.empty();
            continue;
        }
        if (pendingSeparator) part += '_';
        pendingSeparator = false;
        part += c;
    }
    return part;
}

inline std::string namePart(const char* text) {
    return text != nullptr ? namePart(std::string_view(text)) : std::string();
}

inline std::string namePart(const std::string& text) { return namePart(std::string_view(text)); }

inline std::string namePart(bool value) { return value ? "True" : "False"; }

// An integer in decimal; a minus sign reads "Minus".
template <std::integral Integer>
requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) std::string
    namePart(Integer value) {
    const std::string digits = std::to_string(value);
    return digits.front() == '-' ? "Minus" + digits.substr(1) : digits;
}

namespace detail {

// The value a decimal text reads back as, in the precision of Real.
template <std::floating_point Real>
Real readBack(const std::string& text) {
    if constexpr (std::same_as<Real, float>) {
        return std::strtof(text.c_str(), nullptr);
    } else if constexpr (std::same_as<Real, double>) {
        return std::strtod(text.c_str(), nullptr);
    } else {
        return std::strtold(text.c_str(), nullptr);
    }
}

// `digits` (the significand, no point) read as d.ddd times ten to `exponent`, in scientific form.
inline std::string scientific(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += '.' + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

// The same number written out without an exponent, where it has a fractional part (`exponent`
// below the number of digits less one).
inline std::string fixed(const std::string& digits, int exponent) {
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const auto point = static_cast<std::size_t>(exponent + 1);
    return digits.substr(0, point) + '.' + digits.substr(point);
}

// The significand one unit in its last digit away, upward or downward, keeping its number of
// digits: 999 up is 100 at the next exponent, 100 down is 999 at the one before; false at 1 down.
inline bool neighbour(std::string& digits, int& exponent, bool up) {
    std::string next = digits;
    std::size_t i = next.size();
    const char wrap = up ? '9' : '0';
    while (i > 0 && next[i - 1] == wrap) next[--i] = up ? '0' : '9';
    if (i == 0) {
        if (!up) return false;
        next.insert(next.begin(), '1');  // 999 + 1: one more digit, then one less exponent place
        next.pop_back();
        ++exponent;
    } else {
        next[i - 1] = static_cast<char>(next[i - 1] + (up ? 1 : -1));
        if (next[0] == '0') {
            if (next.size() == 1) return false;
            next.erase(next.begin());
            next.push_back('9');
            --exponent;
        }
    }
    digits = next;
    return true;
}

// The shortest decimal text that reads back as the finite, non-zero `magnitude`, the nearest to
// it among the shortest, written without an exponent unless that is longer (std::to_chars's plain
// form, made here from the C library: Apple's C++ library has no floating-point to_chars before
// macOS 13.3).
template <std::floating_point Real>
std::string shortestDecimal(Real magnitude) {
    char text[64];
    for (int count = 1; count <= std::numeric_limits<Real>::max_digits10; ++count) {
        // The nearest decimal of `count` digits, d.ddde+XX, then the one on the other side of
        // the value: where the nearest does not read back (a value next to a power of two has
        // a narrower gap below it), the other one may.
        std::snprintf(text, sizeof text, "%.*Le", count - 1, static_cast<long double>(magnitude));
        const std::string printed = text;
        const std::size_t e = printed.find('e');
        std::string digits = printed.substr(0, 1) + (count > 1 ? printed.substr(2, e - 2) : "");
        int exponent = std::atoi(printed.c_str() + e + 1);
        std::string candidates[3] = {digits, digits, digits};
        int exponents[3] = {exponent, exponent, exponent};
        const bool above = neighbour(candidates[1], exponents[1], true);
        const bool below = neighbour(candidates[2], exponents[2], false);
        const bool usable[3] = {true, above, below};
        for (int c = 0; c < 3; ++c) {
            if (!usable[c]) continue;
            const std::string form = scientific(candidates[c], exponents[c]);
            if (readBack<Real>(form) != magnitude) continue;
            std::string significant = candidates[c];
            while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
            const std::string exp = scientific(significant, exponents[c]);
            if (exponents[c] >= static_cast<int>(significant.size()) - 1) {
                // A whole number: every digit of the plain form is written anyway, so it shows
                // the value exactly (the nearest of the texts of that length).
                if (static_cast<std::size_t>(exponents[c]) + 1 > exp.size()) return exp;
                std::snprintf(text, sizeof text, "%.0Lf", static_cast<long double>(magnitude));
                return text;
            }
            const std::string plain = fixed(significant, exponents[c]);
            return plain.size() <= exp.size() ? plain : exp;
        }
    }
    return {};
}

}  // namespace detail

// A real number in its shortest exact decimal form: the point reads "p", a minus sign "Minus"
// (in an exponent "m"), so 0.25 is "0p25", -1.5 is "Minus1p5" and 1e-05 is "1em05".
template <std::floating_point Real>
std::string namePart(Real value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "MinusInf" : "Inf";
    const std::string text =
        value == 0 ? std::string("0") : detail::shortestDecimal(std::fabs(value));
    std::string part = std::signbit(value) ? "Minus" : "";
    for (const char c : text) {
        if (c == '-') {
            part += 'm';
        } else if (c == '.') {
            part += 'p';
        } else if (c != '+') {
            part += c;
        }
    }
    return part;
}

// The parts, each made a name part, joined by underscores; empty parts are left out.
template <typename... Parts>
std::string caseName(const Parts&... parts) {
    std::string name;
    const auto append = [&name](std::string part) {
        if (part.empty()) return;
        if (!name.empty()) name += '_';
        name += part;
    };
    (append(namePart(parts)), ...);
    return name;
}

// The name of one case: its caseNameOf() if the case type has one, else its `name` member, else
// the value itself (a number, a text).
template <typename Case>
std::string nameOfCase(const Case& testCase) {
    if constexpr (requires { caseNameOf(testCase); }) {
        return caseNameOf(testCase);
    } else if constexpr (requires { testCase.name; }) {
        return namePart(testCase.name);
    } else {
        return namePart(testCase);
    }
}

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct CaseNames {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return nameOfCase(info.param);
    }
};

}  // namespace tw3::test
