#pragma once

// Both channels of a render, appended block by block: what a host harness played, or what the
// engine played beside it, for comparing sample by sample.
#include <cstdint>
#include <vector>

namespace tw3::test {

struct StereoSamples {
    std::vector<float> left, right;
    void append(const float* l, const float* r, uint32_t frames) {
        left.insert(left.end(), l, l + frames);
        right.insert(right.end(), r, r + frames);
    }
};

}  // namespace tw3::test
