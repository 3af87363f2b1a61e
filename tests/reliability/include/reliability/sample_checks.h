#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

namespace tw3::reliability {

// The index of the first sample that is not a finite number within -1..1, if any.
template <typename Sample>
std::optional<std::size_t> firstBadSample(const Sample* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Sample x = samples[i];
        if (!std::isfinite(x) || x < Sample(-1) || x > Sample(1)) return i;
    }
    return std::nullopt;
}

}  // namespace tw3::reliability
