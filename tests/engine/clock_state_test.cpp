/*
 * Checks what resetClockState writes into a ClockState, how drawDitherSeed turns random draws into
 * seeds, and selected entries of countMap. The random source is a plain function pointer, so the
 * scripted one keeps its queue and position in globals, and script() must load them before a test
 * draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/clock_engine.h"

namespace tw3 {
namespace {

// A scripted random source: hands out the queued values in order.
std::vector<int> scriptedDraws;
size_t nextDraw = 0;
// at() throws when the queue is empty, so a draw too many fails the test.
int scriptedRand() { return scriptedDraws.at(nextDraw++); }

void script(std::vector<int> draws) {
    scriptedDraws = std::move(draws);
    nextDraw = 0;
}

TEST(ClockStateReset, PutsTheResetValuesIntoEveryField) {
    ClockState state;
    std::memset(&state, 0x5A, sizeof state);  // garbage, as a host's memory may hold
    resetClockState(state);

    EXPECT_EQ(state.phase, 0.0);
    EXPECT_EQ(state.sampleCount, 0.0);
    EXPECT_EQ(state.envelope, 0.0);
    EXPECT_EQ(state.pulse, 0);
    for (int i = 0; i < kTableSize; ++i) {
        EXPECT_EQ(state.accent[i], 0.0) << i;
        EXPECT_EQ(state.onset[i], 0.0) << i;
        EXPECT_EQ(state.countMap[i], countMap[i]) << i;
    }
    EXPECT_EQ(state.lastTempo, 0);
    EXPECT_EQ(state.tone, 0.0);
    EXPECT_EQ(state.swing, 0.0);
    // This reset uses the default random source, so only the lower bound of the seeds can be
    // checked.
    EXPECT_GE(state.ditherL, 16386u);
    EXPECT_GE(state.ditherR, 16386u);
}

TEST(ClockStateReset, TwoResetsDifferOnlyInTheSeedsWhichFollowTheDraws) {
    ClockState first, second;
    script({7, 9, 11, 13});
    resetClockState(first, &scriptedRand);
    resetClockState(second, &scriptedRand);
    // A seed is 0 minus the draw, wrapping modulo 2^32: 7 gives 4294967289. The left channel draws
    // first.
    EXPECT_EQ(first.ditherL, 0u - 7u);
    EXPECT_EQ(first.ditherR, 0u - 9u);
    EXPECT_EQ(second.ditherL, 0u - 11u);
    EXPECT_EQ(second.ditherR, 0u - 13u);
    // With the seeds made equal, the comparison covers the remaining fields.
    second.ditherL = first.ditherL;
    second.ditherR = first.ditherR;
    EXPECT_EQ(first, second);
}

TEST(DitherSeed, ADrawOfZeroIsSkippedAndOneGivesTheTopValue) {
    script({0, 1, 0, 0, 32767});
    EXPECT_EQ(drawDitherSeed(&scriptedRand), 4294967295u);
    EXPECT_EQ(drawDitherSeed(&scriptedRand), 4294967296u - 32767u);
    // The first seed uses the draws 0 and 1, the second 0, 0 and 32767: five in all.
    EXPECT_EQ(nextDraw, 5u);
}

TEST(DitherSeed, EverySeedFromTheLibraryLiesAboveTheThreshold) {
    for (int i = 0; i < 10000; ++i) EXPECT_GE(drawDitherSeed(&libraryRand), 16386u);
}

TEST(CountMap, IndicesSharingACountAndTheLargeBars) {
    struct Case {
        int index, pulses;
    };
    // Entries such as 0, 16 and 32 equal their index, but 11 to 14 share 11 pulses, and 15 and 18
    // share 13, so an index must not be taken for a pulse count.
    for (const Case c : {Case{0, 0}, Case{11, 11}, Case{12, 11}, Case{13, 11}, Case{14, 11},
                         Case{15, 13}, Case{16, 16}, Case{18, 13}, Case{22, 17}, Case{23, 19},
                         Case{24, 24}, Case{27, 19}, Case{31, 23}, Case{32, 32}}) {
        EXPECT_EQ(countMap[c.index], c.pulses) << c.index;
    }
}

}  // namespace
}  // namespace tw3
