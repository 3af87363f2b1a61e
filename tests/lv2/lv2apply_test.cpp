// The plug-in in lv2apply, the LV2 file processor: it renders a silent file through the plug-in,
// one frame per run, at controls given on its command line. The clicks of the written file must
// sit on the pulse grid the engine's plan predicts, and every sample must carry the engine's click.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/block_plan.h"
#include "engine/click_voice.h"
#include "engine/clock_state.h"
#include "lv2_harness/lv2_host.h"
#include "tests/lv2/tool_support.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 4 * kRate;

// 120 bpm in quarter notes, six pulses a bar (3+3), triplet feel, Flavor 0: no swing, every click
// at full level.
const ClockSettings kSettings{
    .tempo = 120, .countIndex = 6, .tuple = 4.0, .triplet = true, .flavor = 0.0};
const char* const kControls = "-c tempo 120 -c count 6 -c tuple 4 -c triplet 1 -c flavor 0";

bool writeSilence(const std::string& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const std::vector<float> silence(kFrames, 0.0f);
    const bool whole = sf_writef_float(file, silence.data(), kFrames) == kFrames;
    return sf_close(file) == 0 && whole;
}

// Interleaved frames of a sound file, with its rate and channels.
std::vector<float> readSamples(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// Frames where a click sets in: the step from one frame to the next leaps far above every step in
// the quiet stretch before it (the clicks ring on into the next pulse, so the level never falls
// back to silence). After an onset the click's own swings are passed over.
std::vector<int> clickOnsets(const std::vector<float>& channel) {
    constexpr std::size_t kQuiet = 2000, kClick = 5000;
    constexpr double kRise = 8.0, kSilence = 1e-12;
    std::vector<double> steps(channel.size(), 0.0);
    for (std::size_t i = 1; i < channel.size(); ++i)
        steps[i] = std::fabs(static_cast<double>(channel[i]) - static_cast<double>(channel[i - 1]));
    std::vector<int> onsets;
    for (std::size_t i = kQuiet; i < channel.size(); ++i) {
        const double before =
            *std::max_element(steps.begin() + static_cast<std::ptrdiff_t>(i - kQuiet),
                              steps.begin() + static_cast<std::ptrdiff_t>(i));
        if (steps[i] >= kSilence && steps[i] > kRise * steps[i - 1] && steps[i] > kRise * before) {
            onsets.push_back(static_cast<int>(i));
            i += kClick;
        }
    }
    return onsets;
}

// A single-precision sample carries the click rounded to float, or one step from it where the
// noise reaches a rounding midpoint; where the click rounds to 0 only the noise is left.
bool carriesClick(float out, double click) {
    const auto rounded = static_cast<float>(click);
    if (rounded == 0.0f) return std::fabs(static_cast<double>(out)) <= 3.52e-16;
    return out == rounded || out == std::nextafter(rounded, 2.0f) ||
           out == std::nextafter(rounded, -2.0f);
}

TEST(Lv2Apply, RendersClicksOnThePredictedPulseGrid) {
    const ScratchFolder folder;
    useBuiltBundle(folder);
    const std::string input = (folder.path() / "silence.wav").string();
    const std::string output = (folder.path() / "clicks.wav").string();
    ASSERT_TRUE(writeSilence(input));
    const ProgramResult run =
        runProgram("lv2apply -i " + shellQuoted(input) + " -o " + shellQuoted(output) + " " +
                   kControls + " " + shellQuoted(TW3_LV2_PLUGIN_URI));
    ASSERT_EQ(run.status, 0) << run.output;

    SF_INFO info;
    const std::vector<float> samples = readSamples(output, info);
    ASSERT_EQ(info.samplerate, kRate);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.frames, kFrames);
    std::vector<float> left, right;
    for (int i = 0; i < kFrames; ++i) {
        left.push_back(samples[static_cast<std::size_t>(2 * i)]);
        right.push_back(samples[static_cast<std::size_t>(2 * i + 1)]);
    }

    // The grid: a pulse lasts floor(period) + 1 frames, and the clock counts the frames since its
    // pulse began: 0 on the frame of a boundary, 1 on the first frame after a reset. A click sets
    // in on the first frame whose count exceeds its pulse's onset in the plan (the triplet feel
    // puts the unmarked even pulses a third of the period late).
    ClockState state;
    resetClockState(state);
    const BlockPlan plan = planBlock(state, kSettings, kRate);
    ASSERT_EQ(plan.period, 24000.0);  // 48000 * 60 / 120
    ASSERT_EQ(plan.count, 6);
    const auto pulseFrames = static_cast<int>(plan.period) + 1;
    std::vector<int> predicted;
    for (int pulse = 0, start = -1; start < kFrames;
         start = pulse == 0 ? pulseFrames - 1 : start + pulseFrames, pulse = pulse % 6 + 1) {
        const int onset = start + static_cast<int>(std::floor(state.onset[pulse])) + 1;
        if (onset < kFrames) predicted.push_back(onset);
    }
    ASSERT_EQ(predicted.size(), 8u);  // the reset's pulse and seven more in four seconds
    std::printf("click onsets:");
    for (const int onset : clickOnsets(left)) std::printf(" %d", onset);
    std::printf("\n");
    EXPECT_EQ(clickOnsets(left), predicted);
    EXPECT_EQ(clickOnsets(right), predicted);

    // Sample by sample, the engine's click.
    int differing = 0;
    for (int i = 0; i < kFrames; ++i) {
        const double click = nextClickSample(state, plan);
        const auto at = static_cast<std::size_t>(i);
        if (!carriesClick(left[at], click) || !carriesClick(right[at], click)) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tw3::lv2test
