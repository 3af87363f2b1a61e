#pragma once

// What a host lists for each Count index: the pulses per bar and, where marks split the bar, its
// grouping, e.g. "6 (3+3)". Read from the engine's count map and accent patterns.

#include <string>

namespace tw3::lv2 {

std::string countScalePointLabel(int countIndex);

}  // namespace tw3::lv2
