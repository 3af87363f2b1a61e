/*
 * Turns a held value, normalised to 0..1, into the text a host shows, and typed text back into
 * such a value. A host id is tried as a switch first and as a parameter second; one that is
 * neither yields zero, empty text or no value. hostWholeValueOf maps held values to whole numbers,
 * and the parser uses the same mapping at 0 and 1 to find the accepted range and the step size.
 * Flavor has no steps and is shown and read as a decimal.
 */
#include "engine/parameter_texts.h"

#include <charconv>
#include <cmath>

#include "engine/count_names.h"
#include "engine/normalised_parameters.h"

namespace tw3 {
namespace {

constexpr std::string_view kOff = "Off";
constexpr std::string_view kOn = "On";

// Only spaces are cut, not tabs. The result is a view into the caller's characters, so it must not
// outlive them; text of nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

char lowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWords(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerOf(a[i]) != lowerOf(b[i])) return false;
    return true;
}

// The text without the unit at its end, in any case and after any spaces; the text itself when
// it does not end in the unit.
std::string_view withoutUnit(std::string_view text, std::string_view unit) {
    if (unit.empty() || text.size() < unit.size()) return text;
    if (!sameWords(text.substr(text.size() - unit.size()), unit)) return text;
    return trimmed(text.substr(0, text.size() - unit.size()));
}

// Decimal digits only, as a number within lowest..highest.
std::optional<int32_t> wholeNumberOf(std::string_view text, int32_t lowest, int32_t highest) {
    // Nine digits reach at most 999999999, which fits int32_t, so the conversion below cannot
    // overflow and its result code is not needed. The digit test also shuts out signs.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<bool> switchWordOf(std::string_view text) {
    if (sameWords(text, kOn) || text == "1") return true;
    if (sameWords(text, kOff) || text == "0") return false;
    return std::nullopt;
}

// Flavor rounded to millionths, the zeros at the end left off: 0.7f (0.69999998...) is "0.7".
// A float in 0..1 has at most 24 significant bits and a million 20, so the product is exact and
// so is the rounding.
std::string flavorText(float usable) {
    const double millionths = std::floor(static_cast<double>(usable) * 1e6 + 0.5);
    const auto count = static_cast<int32_t>(millionths);
    std::string text = std::to_string(count / 1000000);
    int32_t fraction = count % 1000000;
    if (fraction == 0) return text;
    // 0.05f gives 50000 millionths: four zeros go, leaving 5 with digits at 2, so one '0' is put
    // in front for "0.05". Without that padding it would read "0.5". The loop ends because
    // fraction is not zero here.
    int32_t digits = 6;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    const std::string fractionDigits = std::to_string(fraction);
    return text + '.' + std::string(static_cast<std::size_t>(digits) - fractionDigits.size(), '0') +
           fractionDigits;
}

// A decimal within 0..1 ("0.5", ".5", "1", "0.123457") as the float nearest it. With up to eight
// decimals the double of the decimal lies nearer that float than its own rounding can move it, so
// rounding twice (decimal to double, double to float) lands on it; longer texts may land one
// float off, which shows the same text.
std::optional<double> flavorOfText(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || whole.size() > 9 || fraction.size() > 12)
        return std::nullopt;
    int64_t numerator = 0;
    for (const std::string_view digits : {whole, fraction}) {
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            numerator = numerator * 10 + (c - '0');
        }
    }
    int64_t denominator = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
    // The limit of 1 is tested on integers, before any rounding: "1.0" is 10 against 10 and
    // passes, "1.1" is 11 against 10 and is refused.
    if (numerator > denominator) return std::nullopt;
    const double decimal = static_cast<double>(numerator) / static_cast<double>(denominator);
    return static_cast<double>(static_cast<float>(decimal));
}

}  // namespace

// Counts the steps between the lowest and highest whole value, one less than the number of values.
// Zero stands for flavor, which moves without steps, and for an unknown id.
int32_t hostStepCount(uint32_t hostId) {
    if (switchAt(hostId)) return 1;
    const std::optional<ParameterId> id = parameterAt(hostId);
    if (!id || *id == ParameterId::flavor) return 0;
    return hostWholeValueOf(hostId, 1.0f) - hostWholeValueOf(hostId, 0.0f);
}

// The held value passes through usableNormalised before any parameter's conversion. Flavor has no
// whole value and gives 0, so the text functions take it on a path of their own.
int32_t hostWholeValueOf(uint32_t hostId, float held) {
    if (const std::optional<SwitchId> s = switchAt(hostId)) return switchIsOn(*s, held) ? 1 : 0;
    const std::optional<ParameterId> id = parameterAt(hostId);
    if (!id) return 0;
    const float usable = usableNormalised(*id, held);
    switch (*id) {
        case ParameterId::tempo: return tempoOf(usable);
        case ParameterId::count: return countIndexOf(usable);
        case ParameterId::tuple: return tupleOf(usable);
        case ParameterId::triplet: return tripletOf(usable) ? 1 : 0;
        case ParameterId::flavor: break;
    }
    return 0;
}

int32_t hostLowestWholeValue(uint32_t hostId) { return hostWholeValueOf(hostId, 0.0f); }

std::string_view hostUnitOf(uint32_t hostId) {
    const std::optional<ParameterId> id = parameterAt(hostId);
    if (id == ParameterId::tempo) return declarationOf(ParameterId::tempo).unit;
    if (id == ParameterId::tuple) return "th note";
    return {};
}

std::string hostTextOf(uint32_t hostId, float held, UnitInText unit) {
    if (switchAt(hostId)) return std::string(hostWholeValueOf(hostId, held) != 0 ? kOn : kOff);
    const std::optional<ParameterId> id = parameterAt(hostId);
    if (!id) return {};
    std::string text;
    switch (*id) {
        case ParameterId::tempo:
        case ParameterId::tuple: text = std::to_string(hostWholeValueOf(hostId, held)); break;
        case ParameterId::count: return countName(hostWholeValueOf(hostId, held));
        case ParameterId::triplet:
            return std::string(hostWholeValueOf(hostId, held) != 0 ? kOn : kOff);
        case ParameterId::flavor: return flavorText(usableNormalised(*id, held));
    }
    if (unit == UnitInText::yes) text += ' ' + std::string(hostUnitOf(hostId));
    return text;
}

// The result is normalised to 0..1. Text that does not fit the parameter gives nullopt; it is not
// clamped to the nearest value.
std::optional<double> hostValueOfText(uint32_t hostId, std::string_view text) {
    text = trimmed(text);
    const int32_t steps = hostStepCount(hostId);
    // Were the range 40 to 240, steps would be 200 and a typed 90 would give (90 - 40) / 200 =
    // 0.25. Only tempo, tuple and count use this, so the zero step count of flavor or an unknown
    // id never divides.
    const auto stepOf = [&](int32_t whole) {
        return static_cast<double>(whole - hostLowestWholeValue(hostId)) /
               static_cast<double>(steps);
    };
    if (switchAt(hostId) || parameterAt(hostId) == ParameterId::triplet) {
        const std::optional<bool> on = switchWordOf(text);
        if (!on) return std::nullopt;
        return *on ? 1.0 : 0.0;
    }
    const std::optional<ParameterId> id = parameterAt(hostId);
    if (!id) return std::nullopt;
    switch (*id) {
        case ParameterId::tempo:
        case ParameterId::tuple: {
            // The unit may be typed or left out. The limits are the whole values at both ends of
            // the held range, so the result of stepOf stays within 0..1.
            const std::optional<int32_t> whole =
                wholeNumberOf(withoutUnit(text, hostUnitOf(hostId)), hostLowestWholeValue(hostId),
                              hostWholeValueOf(hostId, 1.0f));
            if (!whole) return std::nullopt;
            return stepOf(*whole);
        }
        case ParameterId::count: {
            const std::optional<int32_t> index = countIndexFromName(text);
            if (!index) return std::nullopt;
            return stepOf(*index);
        }
        case ParameterId::flavor: return flavorOfText(text);
        case ParameterId::triplet: break;
    }
    return std::nullopt;
}

}  // namespace tw3
