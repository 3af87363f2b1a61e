#pragma once

// What the schedule renders share (tests/windows/render_schedule, tests/arch/render_au_schedule):
// the stretches a settings schedule is made of, and the file a render is written to, which the
// fidelity comparisons read. The file holds "TW3R", the frame count n as a little-endian uint32,
// then n doubles of each double-precision channel (left, right) and n floats of each
// single-precision channel (left, right).
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/parameters.h"

namespace tw3::test {

// A stretch of a schedule: the sample rate, the five host values set before it (in the
// format's own units), its length and the host's block size.
struct ScheduleSegment {
    double sampleRate;
    std::array<float, kParameterCount> values;
    uint32_t frames;
    uint32_t blockSize;
};

namespace detail {
template <typename Sample>
bool writeSamples(std::FILE* file, const std::vector<Sample>& samples) {
    return std::fwrite(samples.data(), sizeof(Sample), samples.size(), file) == samples.size();
}
}  // namespace detail

// Writes a render to `path`; false when the file cannot be written whole. Every channel holds
// the same number of frames.
inline bool writeScheduleRender(const std::string& path, const std::vector<double>& doubleLeft,
                                const std::vector<double>& doubleRight,
                                const std::vector<float>& floatLeft,
                                const std::vector<float>& floatRight) {
    // Binary mode: the Windows C runtime would otherwise turn every byte 0x0A into 0x0D 0x0A.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const auto frames = static_cast<uint32_t>(doubleLeft.size());
    const unsigned char header[8] = {'T',
                                     'W',
                                     '3',
                                     'R',
                                     static_cast<unsigned char>(frames),
                                     static_cast<unsigned char>(frames >> 8),
                                     static_cast<unsigned char>(frames >> 16),
                                     static_cast<unsigned char>(frames >> 24)};
    const bool written =
        std::fwrite(header, 1, sizeof header, file) == sizeof header &&
        detail::writeSamples(file, doubleLeft) && detail::writeSamples(file, doubleRight) &&
        detail::writeSamples(file, floatLeft) && detail::writeSamples(file, floatRight);
    return std::fclose(file) == 0 && written;
}

}  // namespace tw3::test
