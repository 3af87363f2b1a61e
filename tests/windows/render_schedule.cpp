// Renders one fixed schedule of settings through a built plug-in binary, as a host would, and
// writes the samples to a file, so that the renders of the three deliverables (Tockwhirl3.so,
// Tockwhirl364.dll, Tockwhirl332.dll) can be compared bit for bit.
//
//   render_schedule PLUGIN OUTPUT
//
// Two instances play the schedule, one in double and one in single precision; OUTPUT is written
// as test_support/schedule_render.h describes.

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "aeffect.h"
#include "test_support/schedule_render.h"
#include "vst_harness/instance.h"
#include "vst_harness/plugin_library.h"

namespace {

using tw3::vsthost::Instance;
using tw3::vsthost::PluginLibrary;

using tw3::test::ScheduleSegment;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Defaults, odd and single-frame blocks, rate changes while running, the ends of every range,
// triplets, every flavour, values a careless host sends, and a tempo sweep for the tone search.
// The values are normalised, as a VST host sends them.
std::vector<ScheduleSegment> schedule() {
    std::vector<ScheduleSegment> segments = {
        {44100.0, {0.2f, 0.2f, 0.2f, 0.0f, 0.5f}, 30000, 512},
        {44100.0, {0.2f, 0.2f, 0.2f, 0.0f, 0.5f}, 6000, 1},
        {48000.0, {0.6f, 0.5f, 0.25f, 1.0f, 0.9f}, 40000, 333},
        {96000.0, {1.0f, 1.0f, 1.0f, 0.3f, 0.0f}, 50000, 4096},
        {22050.0, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 30000, 127},
        {44100.0, {0.37f, 0.77f, 0.55f, 0.6f, 0.13f}, 30000, 64},
        {44100.0, {kNaN, 2.0f, -1.0f, kNaN, 1e30f}, 20000, 1000},
        {192000.0, {0.45f, 0.12f, 0.7f, 0.26f, 0.71f}, 40000, 2048},
    };
    for (int step = 0; step <= 40; ++step) {
        const float tempo = static_cast<float>(step) / 40.0f;
        segments.push_back({44100.0, {tempo, 0.3f, 0.2f, 1.0f, 0.8f}, 3000, 256});
    }
    return segments;
}

template <typename Sample>
void render(const Instance& effect, const std::vector<ScheduleSegment>& segments,
            std::vector<Sample>& left, std::vector<Sample>& right) {
    // A VST host's rates and block sizes are a float and 32-bit integers.
    const auto rateOf = [](const ScheduleSegment& s) { return static_cast<float>(s.sampleRate); };
    int32_t largestBlock = 0;
    for (const ScheduleSegment& s : segments) {
        const auto blockSize = static_cast<int32_t>(s.blockSize);
        largestBlock = blockSize > largestBlock ? blockSize : largestBlock;
    }
    effect.start(rateOf(segments.front()), largestBlock);

    // The effect reads no input; a silent one is there because hosts pass one.
    std::vector<Sample> silence(static_cast<std::size_t>(largestBlock), Sample{0});
    std::array<Sample*, 2> inputs = {silence.data(), silence.data()};
    float rate = rateOf(segments.front());
    for (const ScheduleSegment& s : segments) {
        if (rateOf(s) != rate) {
            rate = rateOf(s);
            effect.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        }
        for (VstInt32 i = 0; i < 5; ++i)
            effect.setParameter(i, s.values[static_cast<std::size_t>(i)]);
        const auto length = static_cast<int32_t>(s.frames);
        const auto blockSize = static_cast<int32_t>(s.blockSize);
        for (int32_t done = 0; done < length;) {
            const int32_t frames = length - done < blockSize ? length - done : blockSize;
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

    const std::vector<ScheduleSegment> segments = schedule();
    std::vector<double> doubleLeft, doubleRight;
    std::vector<float> floatLeft, floatRight;
    render(doubleEffect, segments, doubleLeft, doubleRight);
    render(floatEffect, segments, floatLeft, floatRight);

    if (!tw3::test::writeScheduleRender(argv[2], doubleLeft, doubleRight, floatLeft, floatRight)) {
        std::fprintf(stderr, "writing %s failed\n", argv[2]);
        return 1;
    }
    const auto frames = static_cast<uint32_t>(doubleLeft.size());
    std::printf("%u frames in each precision written to %s\n", frames, argv[2]);
    return 0;
}
