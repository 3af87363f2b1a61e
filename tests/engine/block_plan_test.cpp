/*
 * Plans single blocks with planBlock and checks what it returns and what it leaves in the
 * ClockState passed to it. Tempo search results and the accent and onset tables live in that
 * state, while period, attack, gate, decay and flavor are read from the returned plan. Several
 * tests therefore plan twice or more on one state, where the order of calls matters, to show which
 * values a change of settings renews and which it leaves alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/clock_engine.h"
#include "fresh_state.h"
#include "test_support/case_name.h"

namespace tw3 {
namespace {

// Worked values at flavor 0.5 and 44100 Hz, to the precision they are printed with.
struct WorkedTempo {
    // The first value is the input, x is what the search finds, tone and swing are read from the
    // state, and attack, gate and decay from the plan. In these rows attack is (tone + 0.1) /
    // 8000: at 120, 0.6985 / 8000 = 0.0000873125.
    int tempo;
    double x, tone, swing, attack, gate, decay;
};

std::string caseNameOf(const WorkedTempo& w) { return "Bpm" + test::namePart(w.tempo); }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WorkedTempo; otherwise a failing case may be printed as raw bytes.
void PrintTo(const WorkedTempo& w, std::ostream* os) {
    *os << "tempo " << w.tempo << ": x " << w.x << ", tone " << w.tone << ", swing " << w.swing
        << ", attack " << w.attack << ", gate " << w.gate << ", decay " << w.decay;
}

class WorkedTempoTest : public ::testing::TestWithParam<WorkedTempo> {};

// Most tolerances are half a unit of the last printed digit, such as 0.0005 for an x with three
// decimals, so a row with fewer digits would need a wider one. Attack is held far tighter because
// its printed values are exact.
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
                      WorkedTempo{240, 18.578, 0.633, 0.151576, 0.000091625, 905.6480, 0.9996008}),
    test::CaseNames());

// A tempo change runs this search again while a block is being planned, so its length must stay
// bounded: at most 15 + 99 + 10 = 124 steps. The checks don't stop the loop, so one run reports
// every tempo that exceeds a bound.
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

namespace tw3 {
namespace {

// The period is rate * 60 / tempo * 4 / tuple. At 80 with tuple 3 that is 33075 * 4 / 3 = 44100.
// Tuples 0 and 0.3 both give what 0.5 would, 22050 * 4 / 0.5 = 176400, so a tuple of zero never
// divides.
TEST(BlockPlan, PeriodFollowsTempoTupleAndRate) {
    struct Case {
        int tempo;
        double tuple;
        double period;
    };
    for (const Case c : {Case{120, 4.0, 22050.0}, Case{120, 8.0, 11025.0}, Case{120, 0.0, 176400.0},
                         Case{120, 0.3, 176400.0}, Case{80, 3.0, 44100.0}}) {
        ClockState state = freshState();
        EXPECT_EQ(planBlock(state, ClockSettings{c.tempo, 4, c.tuple, false, 0.5}, 44100.0).period,
                  c.period)
            << c.tempo << " bpm, tuple " << c.tuple;
    }
}

// Compares as many entries as accent has, starting at entry 0; onset must be at least as long, and
// later entries of the state go unchecked.
void expectTables(const ClockState& state, const std::vector<double>& accent,
                  const std::vector<double>& onset) {
    for (size_t i = 0; i < accent.size(); ++i) {
        EXPECT_NEAR(state.accent[i], accent[i], 0.0000005) << "accent " << i;
        EXPECT_NEAR(state.onset[i], onset[i], 0.0005) << "onset " << i;
    }
}

TEST(BlockPlan, AccentAndOnsetTablesOfTwoBars) {
    ClockState state = freshState();
    planBlock(state, ClockSettings{120, 4, 4.0, false, 0.5}, 44100.0);
    expectTables(state, {0.618034, 0.9, 0.0, 0.9, 0.618034},
                 {1288.396, 0.0, 1288.396, 0.0, 1288.396});

    // Setting the flag leaves the accents alone and moves the even onsets later by 7349.927, about
    // a third of the 22050 period.
    planBlock(state, ClockSettings{120, 4, 4.0, true, 0.5}, 44100.0);
    expectTables(state, {0.618034, 0.9, 0.0, 0.9, 0.618034},
                 {8638.323, 0.0, 8638.323, 0.0, 8638.323});

    // Between marked pulses the accents are thirds of the end level: 0.206011 is one third of
    // 0.618034 and 0.412023 two thirds. The small odd onsets are the swing for 80 scaled by one
    // minus the accent: 0.087863 at pulse 3, and 0.087863 * (1 - 0.412023), about 0.051662, at
    // pulse 5.
    ClockState six = freshState();
    planBlock(six, ClockSettings{80, 6, 3.0, false, 0.5}, 44100.0);
    expectTables(six, {0.618034, 0.9, 0.206011, 0.0, 0.9, 0.412023, 0.618034},
                 {1291.581, 0.0, 1291.581, 0.087863, 0.0, 0.051662, 1291.581});
}

// Swing is worked out when the tempo changes and then kept, along with the onsets built on it,
// whereas the gate uses the flavor of the block being planned.
TEST(BlockPlan, AFlavorChangeAloneKeepsTheSwingButMovesTheGate) {
    ClockState state = freshState();
    const BlockPlan before = planBlock(state, ClockSettings{120, 4, 4.0, false, 0.5}, 44100.0);
    const double swing = state.swing;
    const double evenOnset = state.onset[0];
    const BlockPlan after = planBlock(state, ClockSettings{120, 4, 4.0, false, 1.0}, 44100.0);
    EXPECT_EQ(state.swing, swing);
    EXPECT_EQ(state.onset[0], evenOnset);
    EXPECT_EQ(after.flavor, 1.0);
    EXPECT_GT(after.gate, before.gate);
}

TEST(BlockPlan, EveryTempoChangeSearchesAgainAndTakesThatBlocksFlavor) {
    ClockState state = freshState();
    planBlock(state, ClockSettings{120, 4, 4.0, false, 0.5}, 44100.0);
    const double tone120 = state.tone;
    const double swingAtHalf = state.swing;
    // The detour through 121 makes the return to 120 count as a tempo change; without it the new
    // flavor would not reach the swing.
    planBlock(state, ClockSettings{121, 4, 4.0, false, 0.5}, 44100.0);
    EXPECT_EQ(state.lastTempo, 121);
    EXPECT_NE(state.tone, tone120);
    planBlock(state, ClockSettings{120, 4, 4.0, false, 1.0}, 44100.0);
    EXPECT_EQ(state.lastTempo, 120);
    EXPECT_EQ(state.tone, tone120);
    EXPECT_EQ(state.swing, swingAtHalf * 2.0);  // a power of two: the product is exact
}

// A count of 4 rewrites entries 0 to 4, the entry at the count included, so the comparison with
// the copy taken after the long bar starts at 5.
TEST(BlockPlan, EntriesAboveTheCountKeepTheirValues) {
    ClockState state = freshState();
    planBlock(state, ClockSettings{120, 32, 4.0, false, 0.5}, 44100.0);
    ClockState bigBar = state;
    planBlock(state, ClockSettings{120, 4, 4.0, false, 0.5}, 44100.0);
    for (int i = 5; i < kTableSize; ++i) {
        EXPECT_EQ(state.accent[i], bigBar.accent[i]) << i;
        EXPECT_EQ(state.onset[i], bigBar.onset[i]) << i;
    }
}

// The first number of a case is an index into countMap, not a pulse count. Index 12 groups its 11
// pulses as 4 + 4 + 3, index 13 as 5 + 5 + 1 and index 14 as 6 + 5. A marked pulse has an onset of
// exactly 0 and an accent above the 0.7 threshold, which separates 0.9 from the end level of
// 0.618034.
TEST(BlockPlan, TheAccentPatternMarksTheFirstPulseOfEachGroup) {
    // Count indices 12, 13 and 14 share 11 pulses per bar and differ in their grouping.
    struct Case {
        int countIndex;
        std::vector<int> marked;
    };
    for (const Case& c :
         {Case{1, {1}}, Case{3, {1}}, Case{12, {1, 5, 9}}, Case{13, {1, 6, 11}}, Case{14, {1, 7}},
          Case{28, {1, 5, 9, 13, 17, 21}}, Case{32, {1, 9, 17, 25}}}) {
        ClockState state = freshState();
        planBlock(state, ClockSettings{120, c.countIndex, 4.0, true, 0.5}, 44100.0);
        const int count = countMap[c.countIndex];
        for (int pulse = 1; pulse <= count; ++pulse) {
            const bool marked =
                std::find(c.marked.begin(), c.marked.end(), pulse) != c.marked.end();
            EXPECT_EQ(state.onset[pulse] == 0.0, marked) << c.countIndex << ": pulse " << pulse;
            EXPECT_EQ(state.accent[pulse] >= 0.7, marked) << c.countIndex << ": pulse " << pulse;
        }
    }
}

TEST(BlockPlan, AnEmptyBarPlaysEveryPulseAtTheLevelOfABarsEnds) {
    const double ends = 1.0 / 1.618033988749894;
    ClockState state = freshState();
    planBlock(state, ClockSettings{120, 0, 4.0, false, 1.0}, 44100.0);
    EXPECT_EQ(state.accent[0], ends);
    EXPECT_EQ(state.accent[1], ends);
    EXPECT_EQ(state.onset[1], 0.0);
    planBlock(state, ClockSettings{120, 4, 4.0, false, 1.0}, 44100.0);
    // The stale 0.9 has to be in place first, or the last check would prove nothing: entries above
    // the count normally keep their values, and entry 1 must not do so for an empty bar.
    ASSERT_EQ(state.accent[1], 0.9);
    planBlock(state, ClockSettings{120, 0, 4.0, false, 1.0}, 44100.0);
    EXPECT_EQ(state.accent[0], ends);
    EXPECT_EQ(state.accent[1], ends);  // not the downbeat of the last real bar
}

}  // namespace
}  // namespace tw3
