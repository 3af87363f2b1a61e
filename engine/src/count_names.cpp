/*
 * Builds a readable name for a count index, its pulse total plus any accent grouping, and turns
 * typed text back into an index. Reading compares the text with freshly built names, so both
 * directions follow the same tables.
 */
#include "engine/count_names.h"

#include <charconv>

#include "engine/accent_patterns.h"
#include "engine/clock_limits.h"
#include "engine/clock_state.h"

namespace tw3 {
namespace {

bool inRange(int32_t countIndex) {
    return countIndex >= kCountIndexMin && countIndex <= kCountIndexMax;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string countGrouping(int32_t countIndex) {
    if (!inRange(countIndex) || countMap[countIndex] == 0) return {};
    // The downbeat opens the first group; every mark opens the next.
    const AccentPattern& marks = accentPatterns[countIndex];
    std::string grouping;
    int32_t groupStart = 1;
    // Marks on pulses 4 and 6 in a bar of 8 give "3+2+" here; the final group adds 8 + 1 - 6 = 3.
    for (int32_t m = 0; m < marks.markCount; ++m) {
        grouping += std::to_string(marks.marks[m].pulse - groupStart) + '+';
        groupStart = marks.marks[m].pulse;
    }
    return grouping + std::to_string(countMap[countIndex] + 1 - groupStart);
}

std::string countName(int32_t countIndex) {
    if (!inRange(countIndex)) return {};
    const std::string pulses = std::to_string(countMap[countIndex]);
    // Index 0 plays every pulse alike, with no bar and so no downbeat.
    if (countMap[countIndex] == 0) return pulses + " (no downbeat)";
    const std::string grouping = countGrouping(countIndex);
    // A bar of one group is just its pulses.
    if (grouping == pulses) return pulses;
    return pulses + " (" + grouping + ")";
}

std::optional<int32_t> countIndexFromName(std::string_view text) {
    text = trimmed(text);
    // Names come before indices: a bare number that is a count's whole name selects that count,
    // and the lowest index wins among equal names.
    for (int32_t index = kCountIndexMin; index <= kCountIndexMax; ++index)
        if (text == countName(index)) return index;
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check rejects a number with trailing characters, such as "12x", which from_chars
    // alone would accept as 12.
    if (error != std::errc{} || end != text.data() + text.size() || !inRange(number))
        return std::nullopt;
    return number;
}

}  // namespace tw3
