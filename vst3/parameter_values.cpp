/*
 * Converts between a host's normalised doubles, the floats the plug-in holds, plain values and
 * texts. The forward direction leans on the engine's conversions, and the way back from text is
 * found by inverting them: by step arithmetic, by a search over floats for Tempo, or by trying
 * neighbouring floats for Flavor. A text's result is compared with the real display before it is
 * returned, so the two directions cannot drift apart. Nothing here keeps state.
 */
#include "vst3/parameter_values.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/clock_limits.h"
#include "engine/normalised_parameters.h"

namespace tw3::vst3 {
namespace {

// Step counts, plain values and text parsing all branch on this, so a parameter has to be listed
// here to be treated as whole numbers.
bool isStepped(ParameterId id) {
    return id == ParameterId::count || id == ParameterId::tuple || id == ParameterId::triplet;
}

// The whole number a parameter's display shows for a usable value.
int32_t wholeValueOf(ParameterId id, float usable) {
    switch (id) {
        case ParameterId::tempo: return tempoOf(usable);
        case ParameterId::count: return countIndexOf(usable);
        case ParameterId::tuple: return tupleOf(usable);
        case ParameterId::triplet: return tripletDisplayOf(usable);
        // Flavor has no whole number; the callers branch it off before they get here.
        case ParameterId::flavor: break;
    }
    return 0;
}

// The first float in 0..1 whose whole value reaches `whole` (the display rises with the value),
// searched over the floats' bit patterns, which ascend with the values.
uint32_t firstBitsReaching(ParameterId id, int32_t whole) {
    // Below `low` every value falls short of `whole`, and `high` either reaches it or is still
    // 1.0. The range holds fewer than 2^30 patterns, so the search ends within 30 halvings. If
    // nothing reaches `whole`, the result is the pattern of 1.0.
    uint32_t low = 0, high = std::bit_cast<uint32_t>(1.0f);
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (wholeValueOf(id, std::bit_cast<float>(middle)) >= whole) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// Strips spaces only, not tabs. The result is a view into the caller's text, and a text of nothing
// but spaces becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Decimal digits only, as a number; the empty text is 0 (the display of 0 is empty).
std::optional<int32_t> wholeNumberOf(std::string_view text) {
    // Nine digits give at most 999999999, which fits an int32_t, so the loop below cannot
    // overflow.
    if (text.size() > 9) return std::nullopt;
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool sameText(const ParameterText& a, std::string_view b) {
    return std::string_view(a.c_str()) == b;
}

// A fraction "d.dddddd" as the float whose display begins with it (fewer digits are allowed).
std::optional<double> fractionOf(std::string_view text) {
    const size_t point = text.find('.');
    const std::string_view wholePart = text.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // ".5" is refused for lacking a whole part, while "1" and "0." pass with an empty fraction
    // that reads as 0.
    if (wholePart.empty() || fractionPart.size() > 8) return std::nullopt;
    const std::optional<int32_t> whole = wholeNumberOf(wholePart);
    const std::optional<int32_t> fraction = wholeNumberOf(fractionPart);
    if (!whole || !fraction || *whole > 1) return std::nullopt;
    double scale = 1.0;
    for (size_t i = 0; i < fractionPart.size(); ++i) scale *= 10.0;
    // "0.25" becomes (0 * 100 + 25) / 100. Leading zeros of the fraction survive because the scale
    // counts digits, not the size of the number.
    const double decimal =
        (static_cast<double>(*whole) * scale + static_cast<double>(*fraction)) / scale;
    if (decimal > 1.0) return std::nullopt;
    // The display cuts digits off, so the float nearest the decimal may show one digit less:
    // then the next float up shows it.
    const float nearest = static_cast<float>(decimal);
    // For "0.7" the nearest float is about 0.69999999 and shows 0.699999; the next one up, about
    // 0.70000005, shows 0.700000 and is taken.
    for (const float candidate : {nearest, std::nextafter(nearest, 2.0f)}) {
        const ParameterText candidateText = displayOf(ParameterId::flavor, candidate);
        // The limit matters when the nearest float is 1.0 itself, since its neighbour lies outside
        // the range. Comparing only as many characters as were typed is what allows fewer digits.
        if (candidate <= 1.0f &&
            std::string_view(candidateText.c_str()).substr(0, text.size()) == text) {
            return static_cast<double>(candidate);
        }
    }
    return std::nullopt;
}

}  // namespace

int32_t stepCountOf(ParameterId id) {
    if (!isStepped(id)) return 0;
    return wholeValueOf(id, 1.0f) - wholeValueOf(id, 0.0f);
}

float heldValueOf(ParameterId id, double normalised) {
    const auto initial = static_cast<double>(declarationOf(id).normalisedInitial);
    // Clamping comes before narrowing; as 0 and 1 are both exact floats, rounding cannot leave the
    // range again.
    return static_cast<float>(clampWithFallback(normalised, initial, 0.0, 1.0));
}

double plainValueOf(ParameterId id, double normalised) {
    const float held = heldValueOf(id, normalised);
    if (!isStepped(id)) return static_cast<double>(held);
    return static_cast<double>(wholeValueOf(id, held));
}

double normalisedOfPlain(ParameterId id, double plain) {
    if (!isStepped(id)) return static_cast<double>(heldValueOf(id, plain));
    // Never 0 here, because the continuous parameters have already returned, so the division below
    // is sound. Plain values count from 0: with Tuple's 16 steps, plain 8 gives 0.5.
    const auto steps = static_cast<double>(stepCountOf(id));
    const double initialPlain =
        plainValueOf(id, static_cast<double>(declarationOf(id).normalisedInitial));
    return clampWithFallback(plain, initialPlain, 0.0, steps) / steps;
}

ParameterText displayOf(ParameterId id, float held) {
    return displayTextOf(id, usableNormalised(id, held));
}

std::optional<double> normalisedOfText(ParameterId id, std::string_view text) {
    text = trimmed(text);
    if (id == ParameterId::flavor) return fractionOf(text);
    const std::optional<int32_t> whole = wholeNumberOf(text);
    // Checking the range first means the search below is only asked for numbers between the lowest
    // and the highest one shown.
    if (!whole || *whole < wholeValueOf(id, 0.0f) || *whole > wholeValueOf(id, 1.0f))
        return std::nullopt;
    double value = 0.0;
    if (isStepped(id)) {
        value = static_cast<double>(*whole - wholeValueOf(id, 0.0f)) /
                static_cast<double>(stepCountOf(id));
    } else {
        // The middle of the run of floats that show this number.
        const uint32_t first = firstBitsReaching(id, *whole);
        // The run ends one bit pattern before the next number begins. The highest number has no
        // successor to search for, so its run ends at 1.0.
        const uint32_t last = *whole == wholeValueOf(id, 1.0f)
                                  ? std::bit_cast<uint32_t>(1.0f)
                                  : firstBitsReaching(id, *whole + 1) - 1;
        const double low = static_cast<double>(std::bit_cast<float>(first));
        const double high = static_cast<double>(std::bit_cast<float>(last));
        value = static_cast<double>(heldValueOf(id, low + (high - low) / 2.0));
    }
    // Catches what parsing lets through: "007" reads as 7 but is not how 7 is displayed, and an
    // empty text passes only where the display is empty too.
    if (!sameText(displayOf(id, heldValueOf(id, value)), text)) return std::nullopt;
    return value;
}

// Only the two ends of the range are compared, so a label that follows the value has to differ
// between them to be left out.
ParameterText unitsOf(ParameterId id) {
    const ParameterText atLowest = labelOf(id, 0.0f);
    const ParameterText atHighest = labelOf(id, 1.0f);
    if (std::strcmp(atLowest.c_str(), atHighest.c_str()) != 0) return {};
    return atLowest;
}

}  // namespace tw3::vst3
