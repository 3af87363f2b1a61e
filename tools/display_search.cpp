#include "tools/display_search.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace tw3::render {
namespace {

// Non-negative floats sort like their bit patterns, so a search over 0..1 can run on integers.
constexpr uint32_t kBitsOfZero = 0;
constexpr uint32_t kBitsOfOne = 0x3F800000u;

float floatOfBits(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t bitsOfFloat(float value) { return std::bit_cast<uint32_t>(value); }

// The display at a normalised value, as a number; a text that is no number sorts below all.
double numberAt(HostedEffect& effect, VstInt32 index, uint32_t bits) {
    effect.setParameter(index, floatOfBits(bits));
    const auto number = displayedNumber(effect.parameterDisplay(index));
    return number ? *number : -HUGE_VAL;
}

// The lowest value in lo..kBitsOfOne whose display reaches `wanted` (above it, when `strictly`),
// or kBitsOfOne + 1 when none does.
uint32_t firstReaching(HostedEffect& effect, VstInt32 index, double wanted, bool strictly) {
    uint32_t lo = kBitsOfZero;
    uint32_t hi = kBitsOfOne + 1;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const double shown = numberAt(effect, index, mid);
        const bool reaches = strictly ? shown > wanted : shown >= wanted;
        if (reaches) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

std::string shownText(HostedEffect& effect, VstInt32 index, uint32_t bits) {
    effect.setParameter(index, floatOfBits(bits));
    const std::string text = effect.parameterDisplay(index);
    return text.empty() ? "0" : text;
}

}  // namespace

std::optional<double> displayedNumber(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return 0.0;
    std::size_t end = text.find_last_not_of(' ');
    const std::string trimmed = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    const double value = std::strtod(trimmed.c_str(), &stop);
    if (stop == trimmed.c_str() || *stop != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<DisplayMatch> findDisplayedValue(HostedEffect& effect, VstInt32 index, double wanted,
                                               std::string& refusal) {
    const float before = effect.parameter(index);
    const uint32_t first = firstReaching(effect, index, wanted, false);
    const uint32_t beyond = firstReaching(effect, index, wanted, true);

    if (first >= beyond) {
        // Nothing shows `wanted`: name the neighbours the plug-in does show.
        std::ostringstream why;
        const std::string name = effect.parameterName(index);
        const std::string lowest = shownText(effect, index, kBitsOfZero);
        const std::string highest = shownText(effect, index, kBitsOfOne);
        if (first > kBitsOfOne || first == kBitsOfZero) {
            why << name << " shows values from " << lowest << " to " << highest;
        } else {
            why << name << " can show " << shownText(effect, index, first - 1) << " or "
                << shownText(effect, index, first) << " but nothing between";
        }
        refusal = why.str();
        effect.setParameter(index, before);
        return std::nullopt;
    }

    const uint32_t last = beyond - 1;
    uint32_t chosen = first;
    if (first == kBitsOfZero) {
        chosen = kBitsOfZero;
    } else if (last == kBitsOfOne) {
        chosen = kBitsOfOne;
    } else if (wanted == std::trunc(wanted)) {
        // The middle of the run in value, not in bit patterns, which crowd towards 0.
        const float middle = (floatOfBits(first) + floatOfBits(last)) * 0.5f;
        chosen = bitsOfFloat(middle);
    }
    effect.setParameter(index, floatOfBits(chosen));
    return DisplayMatch{floatOfBits(chosen), effect.parameterDisplay(index)};
}

}  // namespace tw3::render
