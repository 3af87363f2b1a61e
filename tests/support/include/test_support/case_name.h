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

#include <charconv>
#include <cmath>
#include <concepts>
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

// A real number in its shortest exact decimal form: the point reads "p", a minus sign "Minus"
// (in an exponent "m"), so 0.25 is "0p25", -1.5 is "Minus1p5" and 1e-05 is "1em05".
template <std::floating_point Real>
std::string namePart(Real value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "MinusInf" : "Inf";
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string part;
    for (const char* c = text; c != written.ptr; ++c) {
        if (*c == '-') {
            part += c == text ? "Minus" : "m";
        } else if (*c == '.') {
            part += 'p';
        } else if (*c != '+') {
            part += *c;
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
