/*
 * Steps the click voice frame by frame with nextClickSample, or in blocks with renderClockBlock,
 * and checks the pulse clock, gate, envelope and phase it leaves in ClockState. The BlockPlan
 * comes from handPlan where a rule needs round numbers, or from planBlock, which also fills the
 * state's onset and accent tables from the settings. The state carries over from call to call, so
 * the tests begin with a fresh one and the order of steps decides the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/clock_engine.h"
#include "fresh_state.h"

namespace tw3 {
namespace {

// A plan made by hand, so each rule of the voice can be seen on its own.
BlockPlan handPlan(double period, int32_t count) {
    return BlockPlan{period, count, 0.5, 0.001, 50.0, 0.999};
}

// The step comes before the check, so i is the frame that opened a new pulse. The reset pulse is
// not listed, because its first frame already counts 1.
std::vector<long> boundaryFrames(ClockState& state, const BlockPlan& plan, long frames) {
    std::vector<long> boundaries;
    for (long i = 0; i < frames; ++i) {
        nextClickSample(state, plan);
        if (state.sampleCount == 0.0) boundaries.push_back(i);
    }
    return boundaries;
}

TEST(ClickVoice, AWholePeriodGivesPulsesOfOneFrameMoreAfterAShorterFirst) {
    ClockState state = freshState();
    // A pulse ends when the count passes the period, not when it reaches it. Frame 99 counts 100
    // and stays; frame 100 would count 101 and goes back to 0. Later pulses count 0 to 100, which
    // is 101 frames, so the next boundary is 201.
    EXPECT_EQ(boundaryFrames(state, handPlan(100.0, 4), 420),
              (std::vector<long>{100, 201, 302, 403}));

    ClockState fractional = freshState();
    EXPECT_EQ(boundaryFrames(fractional, handPlan(99.75, 4), 310),
              (std::vector<long>{99, 199, 299}));
}

TEST(ClickVoice, PulsesRunOneToCountAfterTheResetPulse) {
    ClockState state = freshState();
    const BlockPlan plan = handPlan(9.0, 3);
    std::vector<int> pulses;
    for (int i = 0; i < 60; ++i) {
        nextClickSample(state, plan);
        // The reset pulse never shows a count of 0, so frame 0 is recorded by hand. Boundaries at
        // 9, 19, ... 59 add six more entries.
        if (state.sampleCount == 0.0 || i == 0) pulses.push_back(state.pulse);
    }
    EXPECT_EQ(pulses, (std::vector<int>{0, 1, 2, 3, 1, 2, 3}));

    ClockState empty = freshState();
    // With a count of 0 the clock still runs, and each boundary leads back to pulse 1.
    EXPECT_EQ(boundaryFrames(empty, handPlan(9.0, 0), 30).size(), 3u);
    EXPECT_EQ(empty.pulse, 1);
}

TEST(ClickVoice, TheGateIsOpenStrictlyBetweenOnsetAndOnsetPlusGate) {
    ClockState state = freshState();
    state.onset[0] = 5.0;
    state.accent[0] = 0.8;
    // The long period keeps all ten frames in pulse 0, the only entry given an onset and accent.
    BlockPlan plan = handPlan(1000.0, 4);
    plan.gate = 3.0;
    // sampleCount runs 1, 2, ...: open only at 6 and 7.
    double envelope = 0.0;
    for (int count = 1; count <= 10; ++count) {
        nextClickSample(state, plan);
        const bool open = count == 6 || count == 7;
        // Flavor blends the accent in: at 0 the target is 1 whatever the accent, at 1 it is the
        // accent itself.
        const double target = plan.flavor * 0.8 + (1.0 - plan.flavor);
        envelope =
            open ? target * plan.attack + (1.0 - plan.attack) * envelope : plan.decay * envelope;
        EXPECT_EQ(state.envelope, envelope) << "sampleCount " << count;
    }
}

TEST(ClickVoice, APhaseSumOfExactlyTwoPiIsNotWrapped) {
    ClockState state = freshState();
    BlockPlan plan = handPlan(1000.0, 4);
    plan.decay = 1.0;  // closed gate, envelope held at 0.5
    state.onset[0] = 900.0;
    state.envelope = 0.5;
    state.phase = kTwoPi - 0.5;
    // The phase moves on by the envelope, here 0.5. The sums stay between 4 and 8, where doubles
    // share one spacing, so they are exact and the test sees only the strict comparison.
    nextClickSample(state, plan);
    EXPECT_EQ(state.phase, kTwoPi);
    nextClickSample(state, plan);
    EXPECT_EQ(state.phase, (kTwoPi + 0.5) - kTwoPi);
}

TEST(ClickVoice, SilentFromTheResetUntilTheFirstOpenGate) {
    // 80 bpm, 6 pulses, tuple 3 at 44100 Hz: the reset pulse's onset is 1291.58 frames.
    ClockState state = freshState();
    const BlockPlan plan = planBlock(state, ClockSettings{80, 6, 3.0, false, 0.5}, 44100.0);
    // Frame 1290 counts 1291, still before the onset; frame 1291 counts 1292 and opens the gate.
    // Until then the envelope is 0, so the phase cannot move.
    for (int frame = 0; frame < 1291; ++frame) {
        ASSERT_EQ(nextClickSample(state, plan), 0.0) << frame;
        ASSERT_EQ(state.phase, 0.0);
    }
    EXPECT_NE(nextClickSample(state, plan), 0.0);
}

TEST(ClickVoice, ALowerCountWrapsAtTheSoundingPulsesBoundaryNotAtOnce) {
    ClockState state = freshState();
    const BlockPlan big = planBlock(state, ClockSettings{240, 32, 16.0, false, 0.5}, 44100.0);
    while (state.pulse != 30) nextClickSample(state, big);
    // Without this frame sampleCount would still be 0 and the loop below would end before it
    // tested anything.
    nextClickSample(state, big);  // into pulse 30
    const BlockPlan small = planBlock(state, ClockSettings{240, 4, 16.0, false, 0.5}, 44100.0);
    while (state.sampleCount != 0.0) {
        nextClickSample(state, small);
        if (state.sampleCount != 0.0) {
            ASSERT_EQ(state.pulse, 30);
        }
    }
    EXPECT_EQ(state.pulse, 1);
}

TEST(ClickVoice, StaysFiniteAndInRangeOverManyBarsOfEveryCount) {
    for (int countIndex = 0; countIndex <= kCountIndexMax; ++countIndex) {
        ClockState state = freshState();
        const BlockPlan plan =
            planBlock(state, ClockSettings{240, countIndex, 16.0, true, 1.0}, 44100.0);
        for (int i = 0; i < 44100; ++i) {
            const double s = nextClickSample(state, plan);
            // A NaN fails both comparisons, so it is caught here too.
            ASSERT_TRUE(s >= -1.0 && s <= 1.0) << countIndex;
        }
        EXPECT_TRUE(std::isfinite(state.envelope) && std::isfinite(state.phase)) << countIndex;
        // Decay alone cannot lift an envelope from 0, so a positive value shows that a gate has
        // opened.
        EXPECT_GT(state.envelope, 0.0) << countIndex;
    }
}

// The voice carries on across blocks; only the tables may change with the settings. So with the
// voice at the same point, an empty bar must sound the same after a reset as after any other bar:
// from its next pulse on, every pulse is entry 1, whose level no earlier bar may decide.
TEST(ClickVoice, AnEmptyBarSoundsTheSameWhateverBarCameBefore) {
    constexpr double kRate = 44100.0;
    for (const double flavor : {0.5, 1.0}) {
        const ClockSettings emptyBar{240, 0, 16.0, false, flavor};
        const ClockState reset = freshState();

        // The reset pulse and one more, so that the next frame starts a pulse.
        ClockState afterReset = reset;
        const auto pulseFrames =
            static_cast<uint32_t>(std::floor(planBlock(afterReset, emptyBar, kRate).period));
        // The reset pulse is one frame shorter than the others: a period of 99.75 would give 99 +
        // 100 = 199 frames.
        const uint32_t lead = pulseFrames + (pulseFrames + 1);
        std::vector<double> left(lead), right(lead);
        renderClockBlock(afterReset, planBlock(afterReset, emptyBar, kRate), left.data(),
                         right.data(), lead);
        const ClockState voiceAtBoundary = afterReset;

        const uint32_t frames = 3 * (pulseFrames + 1);
        const auto play = [&](ClockState& state) {
            std::vector<double> l(frames), r(frames);
            renderClockBlock(state, planBlock(state, emptyBar, kRate), l.data(), r.data(), frames);
            return l;
        };
        const std::vector<double> expected = play(afterReset);
        // Two silent renders would match whatever the tables held, so the reference must contain
        // sound.
        ASSERT_NE(expected, std::vector<double>(frames, 0.0));

        for (int countIndex = 1; countIndex <= kCountIndexMax; ++countIndex) {
            ClockState state = reset;
            const ClockSettings bar{240, countIndex, 16.0, true, flavor};
            renderClockBlock(state, planBlock(state, bar, kRate), left.data(), right.data(), lead);
            // Only the voice's position is copied; the tables stay as the earlier bar left them,
            // which is what the test is about. The dither states can differ, since double output
            // is the click without noise.
            state.phase = voiceAtBoundary.phase;
            state.sampleCount = voiceAtBoundary.sampleCount;
            state.envelope = voiceAtBoundary.envelope;
            state.pulse = voiceAtBoundary.pulse;
            EXPECT_EQ(play(state), expected)
                << "flavor " << flavor << ", after count index " << countIndex;
        }
    }
}

}  // namespace
}  // namespace tw3
