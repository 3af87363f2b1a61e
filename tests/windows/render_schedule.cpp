// Renders one fixed schedule of settings through a built plug-in binary, as a host would, and
// writes the samples to a file, so that the renders of the three deliverables (Tockwhirl3.so,
// Tockwhirl364.dll, Tockwhirl332.dll) can be compared bit for bit.
//
//   render_schedule PLUGIN OUTPUT
//
// Two instances play the schedule, one in double and one in single precision. OUTPUT holds
// "TW3R", the frame count n as a little-endian uint32, then n doubles of each double-precision
// channel (left, right) and n floats of each single-precision channel (left, right).

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "aeffect.h"
#include "vst_harness/instance.h"
#include "vst_harness/plugin_library.h"

namespace {

using tw3::vsthost::Instance;
using tw3::vsthost::PluginLibrary;

// A stretch of the schedule: the sample rate, the five normalised values set before it, its
// length and the host's block size.
struct Segment {
    float sampleRate;
    std::array<float, 5> values;
    int32_t frames;
    int32_t blockSize;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Defaults, odd and single-frame blocks, rate changes while running, the ends of every range,
// triplets, every flavour, values a careless host sends, and a tempo sweep for the tone search.
std::vector<Segment> schedule() {
    std::vector<Segment> segments = {
        {44100.0f, {0.2f, 0.2f, 0.2f, 0.0f, 0.5f}, 30000, 512},
        {44100.0f, {0.2f, 0.2f, 0.2f, 0.0f, 0.5f}, 6000, 1},
        {48000.0f, {0.6f, 0.5f, 0.25f, 1.0f, 0.9f}, 40000, 333},
        {96000.0f, {1.0f, 1.0f, 1.0f, 0.3f, 0.0f}, 50000, 4096},
        {22050.0f, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 30000, 127},
        {44100.0f, {0.37f, 0.77f, 0.55f, 0.6f, 0.13f}, 30000, 64},
        {44100.0f, {kNaN, 2.0f, -1.0f, kNaN, 1e30f}, 20000, 1000},
        {192000.0f, {0.45f, 0.12f, 0.7f, 0.26f, 0.71f}, 40000, 2048},
    };
    for (int step = 0; step <= 40; ++step) {
        const float tempo = static_cast<float>(step) / 40.0f;
        segments.push_back({44100.0f, {tempo, 0.3f, 0.2f, 1.0f, 0.8f}, 3000, 256});
    }
    return segments;
}

template <typename Sample>
void render(const Instance& effect, const std::vector<Segment>& segments, std::vector<Sample>& left,
            std::vector<Sample>& right) {
    int32_t largestBlock = 0;
    for (const Segment& s : segments)
        largestBlock = s.blockSize > largestBlock ? s.blockSize : largestBlock;
    effect.start(segments.front().sampleRate, largestBlock);

    // The effect reads no input; a silent one is there because hosts pass one.
    std::vector<Sample> silence(static_cast<std::size_t>(largestBlock), Sample{0});
    std::array<Sample*, 2> inputs = {silence.data(), silence.data()};
    float rate = segments.front().sampleRate;
    for (const Segment& s : segments) {
        if (s.sampleRate != rate) {
            effect.dispatch(effSetSampleRate, 0, 0, nullptr, s.sampleRate);
            rate = s.sampleRate;
        }
        for (VstInt32 i = 0; i < 5; ++i)
            effect.setParameter(i, s.values[static_cast<std::size_t>(i)]);
        for (int32_t done = 0; done < s.frames;) {
            const int32_t frames = s.frames - done < s.blockSize ? s.frames - done : s.blockSize;
            const std::size_t at = left.size();
            left.resize(at + static_cast<std::size_t>(frames));
            right.resize(at + static_cast<std::size_t>(frames));
            std::array<Sample*, 2> outputs = {left.data() + at, right.data() + at};
            effect.process(outputs.data(), frames, inputs.data());
            done += frames;
        }
    }
    effect.stop();
}

template <typename Sample>
bool write(std::FILE* file, const std::vector<Sample>& samples) {
    return std::fwrite(samples.data(), sizeof(Sample), samples.size(), file) == samples.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_schedule PLUGIN OUTPUT\n");
        return 2;
    }
    const PluginLibrary library(argv[1]);
    if (!library.isOpen()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], library.loadError().c_str());
        return 1;
    }
    const VstPluginMainProc entry = library.entry("VSTPluginMain");
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: no VSTPluginMain\n", argv[1]);
        return 1;
    }
    const Instance doubleEffect(entry);
    const Instance floatEffect(entry);
    if (!doubleEffect || !floatEffect || doubleEffect->processDoubleReplacing == nullptr) {
        std::fprintf(stderr, "%s: the entry gave no effect that renders in double precision\n",
                     argv[1]);
        return 1;
    }

    const std::vector<Segment> segments = schedule();
    std::vector<double> doubleLeft, doubleRight;
    std::vector<float> floatLeft, floatRight;
    render(doubleEffect, segments, doubleLeft, doubleRight);
    render(floatEffect, segments, floatLeft, floatRight);

    // Binary mode: the Windows C runtime would otherwise turn every byte 0x0A into 0x0D 0x0A.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const auto frames = static_cast<uint32_t>(doubleLeft.size());
    const unsigned char header[8] = {'T',
                                     'W',
                                     '3',
                                     'R',
                                     static_cast<unsigned char>(frames),
                                     static_cast<unsigned char>(frames >> 8),
                                     static_cast<unsigned char>(frames >> 16),
                                     static_cast<unsigned char>(frames >> 24)};
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                         write(file, doubleLeft) && write(file, doubleRight) &&
                         write(file, floatLeft) && write(file, floatRight);
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "writing %s failed\n", argv[2]);
        return 1;
    }
    std::printf("%u frames in each precision written to %s\n", frames, argv[2]);
    return 0;
}
