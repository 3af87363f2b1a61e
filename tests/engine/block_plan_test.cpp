#include <gtest/gtest.h>

#include <cmath>

#include "engine/clock_engine.h"

namespace tw3 {
namespace {

ClockState freshState() {
    ClockState state;
    resetClockState(state);
    return state;
}

// Worked values at flavor 0.5 and 44100 Hz, to the precision they are printed with.
struct WorkedTempo {
    int tempo;
    double x, tone, swing, attack, gate, decay;
};

class WorkedTempoTest : public ::testing::TestWithParam<WorkedTempo> {};

TEST_P(WorkedTempoTest, SearchAndEnvelopeMatchTheWorkedValues) {
    const WorkedTempo w = GetParam();
    EXPECT_NEAR(searchTone(w.tempo).x, w.x, 0.0005);

    ClockState state = freshState();
    const BlockPlan plan = planBlock(state, ClockSettings{w.tempo, 4, 4.0, false, 0.5}, 44100.0);
    EXPECT_EQ(state.lastTempo, w.tempo);
    EXPECT_NEAR(state.tone, w.tone, 0.00005);
    EXPECT_NEAR(state.swing, w.swing, 0.0000005);
    EXPECT_NEAR(plan.attack, w.attack, 1e-13);
    EXPECT_NEAR(plan.gate, w.gate, 0.00005);
    EXPECT_NEAR(plan.decay, w.decay, 0.00000005);
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, WorkedTempoTest,
    ::testing::Values(WorkedTempo{40, 5.341, 0.5115, 0.240763, 0.0000764375, 990.2208, 0.9996689},
                      WorkedTempo{80, 10.508, 0.738, 0.087863, 0.00010475, 852.3150, 0.9995359},
                      WorkedTempo{120, 13.399, 0.5985, 0.175294, 0.0000873125, 926.6714, 0.9996209},
                      WorkedTempo{240, 18.578, 0.633, 0.151576, 0.000091625, 905.6480, 0.9996008}));

TEST(ToneSearch, StepCountsStayWithinTheirBoundsForEveryTempo) {
    for (int tempo = kTempoMin; tempo <= kTempoMax; ++tempo) {
        const ToneSearch s = searchTone(tempo);
        EXPECT_LE(s.coarseSteps, 15) << tempo;
        EXPECT_LE(s.ascentSteps, 99) << tempo;
        EXPECT_LE(s.fineSteps, 10) << tempo;
    }
}

}  // namespace
}  // namespace tw3
