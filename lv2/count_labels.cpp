#include "lv2/count_labels.h"

#include <vector>

#include "engine/clock_limits.h"
#include "tools/count_patterns.h"

namespace tw3::lv2 {

std::string countScalePointLabel(int countIndex) {
    static const std::vector<render::CountPattern> patterns = render::countPatterns();
    if (countIndex < kCountIndexMin || countIndex > kCountIndexMax) return {};
    const render::CountPattern& p = patterns[static_cast<std::size_t>(countIndex)];
    const std::string pulses = std::to_string(p.pulses);
    // Index 0 plays every pulse alike, with no bar and so no downbeat.
    if (p.pulses == 0) return pulses + " (no downbeat)";
    // A bar of one group is just its pulses.
    if (p.grouping == pulses) return pulses;
    return pulses + " (" + p.grouping + ")";
}

}  // namespace tw3::lv2
