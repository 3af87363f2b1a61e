/*
 * Turns the engine's count map and accent tables into printable rows, one for each count index in
 * ascending order. A row keeps "-" in both texts unless its index has pulses; then one walk over
 * its marks builds the grouping and the levels side by side.
 */
#include "tools/count_patterns.h"

#include <cstdio>
#include <sstream>

#include "engine/accent_patterns.h"
#include "engine/clock_limits.h"
#include "engine/clock_state.h"
#include "engine/pulse_levels.h"

namespace tw3::render {
namespace {

std::string levelText(double level) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", level);
    return text;
}

}  // namespace

std::vector<CountPattern> countPatterns() {
    std::vector<CountPattern> patterns;
    for (int index = kCountIndexMin; index <= kCountIndexMax; ++index) {
        CountPattern pattern{index, tw3::countMap[index], "-", "-"};
        if (pattern.pulses > 0) {
            // The downbeat opens the first group; every mark opens the next.
            const AccentPattern& marks = accentPatterns[index];
            int groupStart = 1;
            std::ostringstream grouping;
            std::ostringstream levels;
            levels << levelText(kDownbeatLevel);
            for (int m = 0; m < marks.markCount; ++m) {
                // Pulses count from 1, so in a bar of 6 with one mark on pulse 4 this writes 4 - 1
                // = 3, and the closing group is 6 + 1 - 4 = 3.
                grouping << marks.marks[m].pulse - groupStart << '+';
                levels << ' ' << levelText(marks.marks[m].level);
                groupStart = marks.marks[m].pulse;
            }
            grouping << pattern.pulses + 1 - groupStart;
            pattern.grouping = grouping.str();
            pattern.levels = levels.str();
        }
        patterns.push_back(pattern);
    }
    return patterns;
}

}  // namespace tw3::render
