/*
 * Checks the dither noise added when clicks become float samples, from the generator up to whole
 * rendered blocks. The generator tests fix the step and the rule that keeps the right channel
 * apart from the left. The noise tests then compare ditheredSample with plain rounding, in double
 * and in extended arithmetic, and hold the shortcut to the exact path's result. The output tests
 * plan a block first and render it after, replaying the generators on a copy of the state or
 * comparing float output with double output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/clock_engine.h"
#include "fresh_state.h"
#include "xorshift_inverse.h"

namespace tw3 {
namespace {

TEST(DitherGenerator, StepsFromOne) {
    EXPECT_EQ(xorshift32(1u), 270369u);
    EXPECT_EQ(xorshift32(270369u), 67634689u);
    // A step from the undone state has to land on v again, which also proves the inverse the next
    // test relies on.
    for (const uint32_t v : {1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(xorshift32(undoXorshift32(v)), v);
    }
}

TEST(DitherGenerator, TheRightSkipsAValueWhenTheStatesLieWithinAQuarterCircle) {
    struct Case {
        uint32_t left, right;
        bool extraStep;
    };
    // The listed values are the states after the common step. Their distance is taken modulo 2^32,
    // so 0x10000000 and 0xF0000000 are only 0x20000000 apart. The limit is strict: 0x3FFFFFFF
    // causes the extra step, 0x40000000 does not.
    for (const Case c : {Case{0x12345678u, 0x12345678u, true},   // equal
                         Case{0x10000000u, 0xF0000000u, true},   // left - right = 0x20000000
                         Case{0xF0000000u, 0x10000000u, true},   // right - left = 0x20000000
                         Case{0x10000000u, 0x90000000u, false},  // half a circle both ways
                         Case{0x50000000u, 0x10000001u, true},   // 0x3FFFFFFF
                         Case{0x50000000u, 0x10000000u, false},  // exactly a quarter
                         Case{0x10000000u, 0x50000000u, false}}) {
        ClockState state = freshState();
        state.ditherL = undoXorshift32(c.left);
        state.ditherR = undoXorshift32(c.right);
        advanceDither(state);
        EXPECT_EQ(state.ditherL, c.left);
        EXPECT_EQ(state.ditherR, c.extraStep ? xorshift32(c.right) : c.right)
            << std::hex << c.left << " " << c.right;
    }
}

TEST(DitherNoise, TheConstantHasTheBitsOfEachPrecision) {
    uint64_t doubleBits;
    std::memcpy(&doubleBits, &kNoiseDouble, sizeof doubleBits);
    EXPECT_EQ(doubleBits, 0x36E95AE4E6CDEE19u);

    // Where long double is another format, the extended value lives in the software form only.
    if constexpr (kLongDoubleIsX87Extended) {
        // Only the first ten bytes of an x87 long double hold its value; the rest is padding, so
        // it is neither copied nor compared.
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &kNoiseExtended, 10);
        uint64_t significand;
        std::memcpy(&significand, bytes, 8);
        const unsigned exponent = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
        EXPECT_EQ(significand, 0xCAD727366F70C47Du);
        EXPECT_EQ(exponent, 0x3F6Eu);  // sign bit clear
    }
    EXPECT_FALSE(kNoiseSoftwareExtended.negative);
    EXPECT_EQ(kNoiseSoftwareExtended.significand, 0xCAD727366F70C47Du);
    // The software form scales a whole 64-bit significand, so 63 moves the point behind its top
    // bit and 16383 adds the x87 bias: -208 + 63 + 16383 = 16238 = 0x3F6E.
    EXPECT_EQ(kNoiseSoftwareExtended.exponent + 63 + 16383, 0x3F6E);
}

template <typename Noise>
void expectSampleUnchangedByNoise(double click) {
    // The generator is centred by subtracting 2147483647, so these four give nearly the largest
    // negative noise, none at all, the smallest positive step and the largest positive noise.
    for (const uint32_t generator : {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ditheredSample(Noise{}, click, noiseScale(static_cast<float>(click)), generator),
                  static_cast<float>(click));
    }
}

TEST(DitherNoise, ASampleWellAwayFromAMidpointComesOutRoundedAlone) {
    for (const double click : {0.75, -0.75, 0.5, 0.123456789, -1.0, 1e-30}) {
        expectSampleUnchangedByNoise<DoubleNoise>(click);
        expectSampleUnchangedByNoise<ExtendedNoise>(click);
    }
    EXPECT_EQ(ditheredSample(DoubleNoise{}, 0.75, noiseScale(0.75f), 0xFFFFFFFFu), 0.75f);
}

TEST(DitherNoise, TheScaleFollowsTheExponentOfTheRoundedSample) {
    struct Case {
        double click;
        int exponent;
    };
    for (const Case c :
         {Case{0.0, 0}, Case{0.75, 0}, Case{0.5, 0}, Case{0.25, -1}, Case{-0.3, -1}, Case{1.0, 1},
          Case{0.99999999, 1} /* rounds up to 1.0f */, Case{1e-40, -132} /* subnormal float */}) {
        int e = 0;
        std::frexp(static_cast<float>(c.click), &e);
        ASSERT_EQ(e, c.exponent) << c.click;
        EXPECT_EQ(noiseScale(static_cast<float>(c.click)), std::ldexp(1.0, c.exponent + 62))
            << c.click;
    }
}

// Right after a reset the click is exactly 0.0, so each float channel carries its noise alone.
template <typename Noise>
void expectSilentFramesCarryTheChannelsNoise() {
    ClockState state = freshState();
    const BlockPlan plan = planBlock(state, ClockSettings{80, 6, 3.0, false, 0.5}, 44100.0);
    // Copied after planning and before rendering, so the replay below starts from the states the
    // renderer starts from.
    ClockState generators = state;
    std::vector<float> left(1000), right(1000);
    renderClockBlock<Noise>(state, plan, left.data(), right.data(), 1000);
    int differing = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        // Stepping before the comparison pins the order: a frame uses the states reached by its
        // own step, not those left by the frame before.
        advanceDither(generators);
        EXPECT_EQ(left[i], ditheredSample(Noise{}, 0.0, 0x1p62, generators.ditherL));
        EXPECT_EQ(right[i], ditheredSample(Noise{}, 0.0, 0x1p62, generators.ditherR));
        // The largest noise at this scale is 2^31 * 3.553e-44 * 2^62, about 3.519e-16, just under
        // the bound.
        EXPECT_LT(std::fabs(left[i]), 3.52e-16f);
        EXPECT_LT(std::fabs(right[i]), 3.52e-16f);
        EXPECT_NE(left[i], 0.0f);
        differing += left[i] != right[i];
    }
    // Different generator states can round to the same float, so a few equal frames are allowed.
    EXPECT_GT(differing, 990);
}

TEST(DitherNoise, SilentFramesCarryEachChannelsOwnNoiseInBothArithmetics) {
    expectSilentFramesCarryTheChannelsNoise<DoubleNoise>();
    expectSilentFramesCarryTheChannelsNoise<ExtendedNoise>();

    // The noise alone, worked by hand for one state: ((u - 2147483647) * K) * 2^62.
    const uint32_t u = 0xFFFFFFFFu;
    EXPECT_EQ(ditheredSample(DoubleNoise{}, 0.0, 0x1p62, u),
              static_cast<float>((2147483648.0 * 3.553e-44) * 0x1p62));
}

// The shortcut that skips the noise where it cannot matter must give the exact path's bits, also
// for clicks placed right at and around rounding midpoints and powers of two, with the largest
// noise of either sign.
template <typename Noise>
void expectShortcutAgreesWithTheExactPath(double click) {
    const float rounded = static_cast<float>(click);
    const double scale = noiseScale(rounded);
    // Only a yes from the shortcut is a promise. A no merely sends the sample down the exact path,
    // so there is nothing to compare.
    if (!noiseCannotMoveRounding(click)) return;
    for (const uint32_t generator : {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        ASSERT_EQ(ditheredSample(Noise{}, click, scale, generator), rounded)
            << std::hexfloat << click << " " << generator;
    }
}

TEST(DitherNoise, TheShortcutNeverChangesASample) {
    std::vector<double> clicks;
    for (const double base : {0.75, 0.5, 0.25, 1.0, 0x1p-20, 0.123456789, 0x1p-126}) {
        const float f = static_cast<float>(base);
        // When neighbour is f itself, mid is f, so the floats are probed as well as the midpoints
        // on either side of them.
        for (const float neighbour : {std::nextafter(f, 0.0f), f, std::nextafter(f, 2.0f)}) {
            const double mid = (static_cast<double>(neighbour) + static_cast<double>(f)) / 2.0;
            // The shortcut keeps 64 units of the last place from a midpoint: probe both sides.
            for (int k = -100; k <= 100; ++k) {
                // One k is one unit in the last place of the double mid, so 100 steps reach past
                // the 64-unit margin on both sides.
                clicks.push_back(mid + k * std::ldexp(1.0, std::ilogb(mid) - 52));
                // The negative clicks take steps 2^22 times as wide, which carries them well clear
                // of the margin.
                clicks.push_back(-(mid + k * std::ldexp(1.0, std::ilogb(mid) - 30)));
            }
        }
    }
    uint32_t x = 0x9E3779B9u;
    for (int i = 0; i < 200000; ++i) {
        // A fixed seed keeps the sequence, and so any failure, repeatable.
        x = xorshift32(x);
        clicks.push_back(std::sin(static_cast<double>(x)));
    }
    int shortcuts = 0;
    for (const double click : clicks) {
        expectShortcutAgreesWithTheExactPath<DoubleNoise>(click);
        expectShortcutAgreesWithTheExactPath<ExtendedNoise>(click);
        shortcuts += noiseCannotMoveRounding(click);
    }
    // Without this lower bound, a shortcut that refused nearly everything would pass the
    // comparisons unseen.
    EXPECT_GT(shortcuts, 190000);
    EXPECT_LT(shortcuts, static_cast<int>(clicks.size()));  // midpoints took the exact path
}

TEST(OutputStage, DoublePrecisionWritesTheClickToBothChannelsAndAdvancesLikeFloat) {
    ClockState forDouble = freshState();
    ClockState forFloat = forDouble;
    const BlockPlan plan = planBlock(forDouble, ClockSettings{120, 4, 4.0, true, 0.5}, 44100.0);
    // Planned only for its effect on the state; the result is dropped, because both renders use
    // the first plan.
    planBlock(forFloat, ClockSettings{120, 4, 4.0, true, 0.5}, 44100.0);

    constexpr uint32_t kFrames = 30000;
    std::vector<double> dl(kFrames), dr(kFrames);
    std::vector<float> fl(kFrames), fr(kFrames);
    renderClockBlock(forDouble, plan, dl.data(), dr.data(), kFrames);
    renderClockBlock(forFloat, plan, fl.data(), fr.data(), kFrames);

    EXPECT_EQ(forDouble, forFloat);
    int sounding = 0;
    for (uint32_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(dl[i], dr[i]) << i;
        // Silent frames are skipped because the float side holds bare noise there, not a rounded
        // 0.0.
        if (dl[i] == 0.0) continue;
        ++sounding;
        // Both paths got the same click: the float output is that click rounded.
        ASSERT_EQ(fl[i], static_cast<float>(dl[i])) << i;
        ASSERT_EQ(fr[i], static_cast<float>(dl[i])) << i;
    }
    // Guards against a mostly silent render, which would skip the comparisons above.
    EXPECT_GT(sounding, 20000);
}

TEST(OutputStage, AnEmptyBlockWritesNothingAndAdvancesNothing) {
    ClockState state = freshState();
    const BlockPlan plan = planBlock(state, ClockSettings{}, 44100.0);
    // Taken after planning, so that only what the empty render does could make a difference.
    const ClockState before = state;
    float left = 7.0f, right = 7.0f;
    renderClockBlock(state, plan, &left, &right, 0);
    EXPECT_EQ(left, 7.0f);
    EXPECT_EQ(right, 7.0f);
    EXPECT_EQ(state, before);
}

}  // namespace
}  // namespace tw3
