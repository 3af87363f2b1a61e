/*
 * Joins the engine's pulse, accent and grouping tables into one row of display text for each Count
 * index, in ascending order.
 */
#include "tools/count_patterns.h"

#include <cstdio>
#include <sstream>

#include "engine/accent_patterns.h"
#include "engine/clock_limits.h"
#include "engine/clock_state.h"
#include "engine/count_names.h"
#include "engine/pulse_levels.h"

namespace tw3::render {
namespace {

std::string levelText(double level) {
    char text[16];
    // %g drops trailing zeros, so 0.90 reads "0.9"; its six significant digits fit the buffer even
    // with sign and exponent.
    std::snprintf(text, sizeof text, "%g", level);
    return text;
}

}  // namespace

std::vector<CountPattern> countPatterns() {
    std::vector<CountPattern> patterns;
    for (int index = kCountIndexMin; index <= kCountIndexMax; ++index) {
        CountPattern pattern{index, tw3::countMap[index], "-", "-"};
        // A count without pulses keeps "-" in both texts.
        if (pattern.pulses > 0) {
            const AccentPattern& marks = accentPatterns[index];
            std::ostringstream levels;
            // The downbeat's level comes from its own constant, so two marks give three levels and
            // none gives one.
            levels << levelText(kDownbeatLevel);
            for (int m = 0; m < marks.markCount; ++m)
                levels << ' ' << levelText(marks.marks[m].level);
            pattern.grouping = countGrouping(index);
            pattern.levels = levels.str();
        }
        patterns.push_back(pattern);
    }
    return patterns;
}

}  // namespace tw3::render
