#include "engine/normalised_display.h"

#include <cmath>
#include <string_view>

#include "engine/clock_state.h"
#include "engine/normalised_parameters.h"

namespace tw3 {
namespace {

ParameterText textOf(std::string_view text) {
    ParameterText result;
    for (size_t i = 0; i < text.size() && i < kParameterTextLength; ++i) result.chars[i] = text[i];
    return result;
}

// Decimal digits of a whole number from 0 up; 0 gives the empty text.
ParameterText wholeNumberText(int32_t value) {
    char reversed[12];
    size_t count = 0;
    for (auto rest = static_cast<uint32_t>(value < 0 ? 0 : value); rest > 0; rest /= 10)
        reversed[count++] = static_cast<char>('0' + rest % 10);
    ParameterText result;
    for (size_t i = 0; i < count && i < kParameterTextLength; ++i)
        result.chars[i] = reversed[count - 1 - i];
    return result;
}

// A value within 0..1 with its integer digit, the point and the fraction digits that fit. A
// float's fraction has at most 24 significant bits, so each step of ten stays exact in a double
// and the digits are the value's true decimal digits, cut off at the text's end.
ParameterText fractionText(float value) {
    const double magnitude = static_cast<double>(value);
    const double whole = std::trunc(magnitude);
    ParameterText result;
    result.chars[0] = static_cast<char>('0' + static_cast<int>(whole));
    result.chars[1] = '.';
    double fraction = magnitude - whole;
    for (size_t i = 2; i < kParameterTextLength; ++i) {
        fraction = fraction * 10.0;
        const double digit = std::trunc(fraction);
        result.chars[i] = static_cast<char>('0' + static_cast<int>(digit));
        fraction = fraction - digit;
    }
    return result;
}

}  // namespace

ParameterText displayTextOf(ParameterId id, float usable) {
    switch (id) {
        case ParameterId::tempo: return wholeNumberText(tempoOf(usable));
        case ParameterId::count: return wholeNumberText(countIndexOf(usable));
        case ParameterId::tuple: return wholeNumberText(tupleOf(usable));
        case ParameterId::triplet: return wholeNumberText(tripletDisplayOf(usable));
        case ParameterId::flavor: return fractionText(usable);
    }
    return {};
}

ParameterText labelOf(ParameterId id, float usable) {
    switch (id) {
        case ParameterId::tempo: return textOf("bpm");
        case ParameterId::count: {
            // Count 0 plays no bar, so its label is "0", not the empty text of a zero display.
            const int32_t pulses = countMap[countIndexOf(usable)];
            return pulses == 0 ? textOf("0") : wholeNumberText(pulses);
        }
        case ParameterId::tuple: return textOf("th note");
        case ParameterId::triplet:
        case ParameterId::flavor: return {};
    }
    return {};
}

}  // namespace tw3
