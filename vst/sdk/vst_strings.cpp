#include "vst/sdk/vst_strings.h"

#include <cmath>
#include <cstdint>

namespace {

// Room for a sign, 20 integer digits, a point and the fraction digits of the widest buffer used.
constexpr int kScratchSize = 96;

}  // namespace

void vst_strncpy(char* dest, const char* source, VstInt32 maxLen) {
    if (dest == nullptr || maxLen < 0) return;
    VstInt32 i = 0;
    if (source != nullptr) {
        for (; i < maxLen && source[i] != '\0'; ++i) dest[i] = source[i];
    }
    for (; i <= maxLen; ++i) dest[i] = '\0';
}

void int2string(VstInt32 value, char* text, VstInt32 maxLen) {
    char digits[kScratchSize];
    int length = 0;
    if (value != 0) {
        // Work on the magnitude as 64 bits: the most negative 32-bit value has no 32-bit magnitude.
        int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
        char reversed[24];
        int count = 0;
        while (magnitude > 0) {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        }
        if (value < 0) digits[length++] = '-';
        while (count > 0) digits[length++] = reversed[--count];
    }
    digits[length] = '\0';
    vst_strncpy(text, digits, maxLen);
}

void float2string(float value, char* text, VstInt32 maxLen) {
    char digits[kScratchSize];
    int length = 0;
    double magnitude = std::fabs(static_cast<double>(value));
    if (std::isnan(value)) {
        vst_strncpy(text, "NaN", maxLen);
        return;
    }
    if (value < 0.0f) digits[length++] = '-';
    // Floats from 2^63 up have more integer digits than any display holds.
    if (!(magnitude < 9.2e18)) {
        vst_strncpy(digits + length, std::isinf(value) ? "Inf" : "Huge", 4);
        vst_strncpy(text, digits, maxLen);
        return;
    }

    const double whole = std::trunc(magnitude);
    auto integer = static_cast<uint64_t>(whole);
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer > 0);
    while (count > 0) digits[length++] = reversed[--count];
    digits[length++] = '.';

    // A float's fraction has at most 24 significant bits, so each step of ten stays exact in a
    // double and the digits are the value's true decimal digits, cut off at the buffer's end.
    double fraction = magnitude - whole;
    const int last = maxLen < kScratchSize - 1 ? static_cast<int>(maxLen) : kScratchSize - 1;
    while (length < last) {
        fraction = fraction * 10.0;
        const double digit = std::trunc(fraction);
        digits[length++] = static_cast<char>('0' + static_cast<int>(digit));
        fraction = fraction - digit;
    }
    digits[length < kScratchSize ? length : kScratchSize - 1] = '\0';
    vst_strncpy(text, digits, maxLen);
}
