// The shared click-onset search, the seeded walk and the state bytes: the onsets of clicks made
// here, at frames known by construction, whatever still rings from the click before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "test_support/click_onsets.h"
#include "test_support/float_bytes.h"
#include "test_support/walk.h"

namespace {

using tw3::test::clickOnsets;
using tw3::test::OnsetSearch;

// Clicks as the plug-in plays them: at each onset the envelope starts afresh at `level`, then
// decays by `decay` a frame; the oscillator's phase runs on from click to click.
std::vector<double> clicksAt(const std::vector<std::size_t>& onsets, std::size_t frames,
                             double decay, double level = 0.5) {
    std::vector<double> samples(frames, 0.0);
    double envelope = 0.0, phase = 0.0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (next < onsets.size() && i == onsets[next]) {
            envelope = level;
            ++next;
        }
        phase += 0.3;
        samples[i] = envelope * std::sin(phase);
        envelope *= decay;
    }
    return samples;
}

TEST(ClickOnsets, BendFindsEachClickWhileTheOneBeforeStillRings) {
    const std::vector<std::size_t> onsets = {500, 3100, 7321, 9400};
    // After 2000 frames a click still rings at a third of its level.
    const std::vector<double> samples = clicksAt(onsets, 12000, 0.99945);
    EXPECT_EQ(clickOnsets(samples, {}), onsets);
    const std::vector<float> floats(samples.begin(), samples.end());
    EXPECT_EQ(clickOnsets(floats, {}), onsets);
}

TEST(ClickOnsets, AClickWithinTheGapOfTheOneBeforeIsPassedOver) {
    const std::vector<double> samples = clicksAt({500, 2004}, 6000, 0.9995);
    EXPECT_EQ(clickOnsets(samples, {.gap = 2000}), (std::vector<std::size_t>{500}));
    EXPECT_EQ(clickOnsets(samples, {.gap = 1500}), (std::vector<std::size_t>{500, 2004}));
    // A click no louder than the ring before it is no onset within the look-back.
    const std::vector<double> soft = clicksAt({500, 2600}, 6000, 1.0);
    EXPECT_EQ(clickOnsets(soft, {}), (std::vector<std::size_t>{500}));
}

TEST(ClickOnsets, NothingBelowTheFloorAndNothingBeforeTheFirstFrameLookedAt) {
    EXPECT_TRUE(clickOnsets(std::vector<double>(5000, 0.0), {}).empty());
    EXPECT_TRUE(clickOnsets(clicksAt({800}, 5000, 0.999, 1e-12), {}).empty());
    EXPECT_EQ(clickOnsets(clicksAt({800}, 5000, 0.999, 1e-6), {}), (std::vector<std::size_t>{800}));
    EXPECT_TRUE(clickOnsets(clicksAt({40}, 5000, 0.999), {.from = 65}).empty());
}

TEST(ClickOnsets, StepFindsClicksAfterTheirTailsHaveDecayed) {
    const std::vector<std::size_t> onsets = {1000, 5000};
    const std::vector<double> samples = clicksAt(onsets, 8000, 0.99);
    const OnsetSearch steps{.difference = 1, .rise = 100.0, .floor = 1e-9, .from = 65};
    EXPECT_EQ(clickOnsets(samples, steps), onsets);
    // The bend would find them too; a step search on a still ringing click finds nothing new.
    EXPECT_EQ(clickOnsets(samples, {}), onsets);
    EXPECT_EQ(clickOnsets(clicksAt(onsets, 8000, 0.99995), steps),
              (std::vector<std::size_t>{1000}));
}

TEST(ClickOnsets, PeakAfterIsTheLoudestSampleOfTheStretch) {
    const std::vector<float> samples = {0.1f, -0.7f, 0.3f, 0.9f, -0.2f};
    EXPECT_EQ(tw3::test::peakAfter(samples, 0, 3), 0.7f);
    EXPECT_EQ(tw3::test::peakAfter(samples, 2, 10), 0.9f);
    EXPECT_EQ(tw3::test::peakAfter(samples, 5, 10), 0.0f);
}

// The walks replay the same choices on every machine: Marsaglia's xorshift of 32 bits (13, 17, 5).
TEST(Walk, IsTheThirtyTwoBitXorshift) {
    tw3::test::Walk walk(1);
    EXPECT_EQ(walk.next(), 270369u);
    EXPECT_EQ(walk.next(), 67634689u);
    EXPECT_EQ(walk.next(), 2647435461u);
    tw3::test::Walk same(1), other(2);
    for (int i = 0; i < 3; ++i) same.next();
    const uint32_t fourth = walk.next();
    EXPECT_EQ(same.below(1000), fourth % 1000);
    EXPECT_NE(other.next(), 270369u);
}

TEST(FloatBytes, EachFloatLeastSignificantByteFirst) {
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(tw3::test::littleEndianFloats({1.0f, -2.5f, 0.2f}),
              (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0, 0xCD, 0xCC, 0x4C, 0x3E}));
    EXPECT_TRUE(tw3::test::littleEndianFloats({}).empty());
}

}  // namespace
