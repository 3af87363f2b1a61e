#pragma once

// The blocks the real-time walks ask for: none, a single frame, odd sizes and powers of two, up
// to the largest block a host announces.
#include <array>
#include <cstdint>

namespace tw3::reliability {

constexpr uint32_t kLargestBlock = 4096;
constexpr std::array<uint32_t, 10> kBlockSizes = {0,   1,   2,   7,    64,
                                                  128, 333, 512, 1024, kLargestBlock};

}  // namespace tw3::reliability
