// Follow host as a host plays it: a scripted transport hands each block its ProcessContext, and
// the clicks heard (found in the output alone) fall on the grid the host's position gives, within
// one frame, with pulse 1's accent on every host bar line, whatever the meter, the block sizes,
// the host's rounding or Ardour's bar position; none while stopped, a sounding click decaying on;
// a locate re-phases at once. With no transport, or Follow host off, the free click bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "test_support/click_onsets.h"
#include "test_support/walk.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::ReferenceClock;
using tw3::vst3host::ScriptedTransport;
using tw3::vst3host::StereoBlock;
using BarPosition = ScriptedTransport::BarPosition;

constexpr int32 kMaxBlock = 4096;
constexpr int64 kPreRoll = 94 * 1024;
constexpr ParamID kFollowHost = 5;

// Sizes as hosts vary them: 1..4096 frames, small ones often.
class BlockSizes {
public:
    explicit BlockSizes(uint32_t seed, int32 fixed = 0) : walk(seed), only(fixed) {}
    int32 next() {
        if (only > 0) return only;
        const uint32_t state = walk.next();
        const uint32_t kind = state % 4;
        if (kind == 0) return 1 + static_cast<int32>(state >> 8) % 16;
        return 1 + static_cast<int32>(state >> 8) % kMaxBlock;
    }

private:
    tw3::test::Walk walk;
    int32 only;
};

// The frames where a click sets in (the bend detector of test_support/click_onsets.h); after an
// onset the click is skipped.
std::vector<int64> onsetsIn(const std::vector<double>& samples) {
    const std::vector<std::size_t> found =
        tw3::test::clickOnsets(samples, {.lookBack = 64, .floor = 1e-12, .gap = 2001});
    return {found.begin(), found.end()};
}

double peakAfter(const std::vector<double>& samples, int64 onset) {
    return tw3::test::peakAfter(samples, static_cast<std::size_t>(onset), 1500);
}

// The grid a roll from position `from` at frame `startFrame` gives: pulse j of each host bar at
// the bar's start plus j / m quarter notes, heard from the first frame after its exact frame
// (worked out here in long double); with the pulse's index in its bar.
struct GridPulse {
    int64 frame;
    int32 indexInBar;
};

std::vector<GridPulse> gridOf(const ScriptedTransport::Script& script, double tuple, double from,
                              int64 startFrame, int64 endFrame) {
    const long double m = std::max(tuple * 0.25, 0.125);
    const long double bar = script.numerator * 4.0L / script.denominator;
    const long double framesPerQuarter = 60.0L * script.sampleRate / script.tempo;
    std::vector<GridPulse> grid;
    for (long double barStart = std::floor(from / bar) * bar;; barStart += bar) {
        for (int32 j = 0; static_cast<long double>(j) / m < bar - 1e-12L; ++j) {
            const long double q = barStart + j / m;
            if (q < from - 1e-12L) continue;
            const long double exact = (q - from) * framesPerQuarter;
            const int64 frame = startFrame + static_cast<int64>(std::floor(exact)) + 1;
            if (frame >= endFrame) return grid;
            grid.push_back({frame, j});
        }
    }
}

// One instance and its output, block by block, from the host's transport.
template <typename Sample = float>
struct Session {
    explicit Session(const ScriptedTransport::Script& script, uint32_t seed = 1)
        : transport(script), block(kMaxBlock) {
        std::srand(seed);
        plugin.start(script.sampleRate, kMaxBlock,
                     sizeof(Sample) == sizeof(float) ? kSample32 : kSample64);
    }

    void set(ParamID id, double value) { plugin.controller->setParamNormalized(id, value); }

    void play(int32 frames, bool withContext = true) {
        ASSERT_EQ(
            plugin.process(block, frames, nullptr, withContext ? transport.next(frames) : nullptr),
            kResultOk);
        left.insert(left.end(), block.left(), block.left() + frames);
    }

    int64 played() const { return static_cast<int64>(left.size()); }

    Plugin plugin;
    ScriptedTransport transport;
    StereoBlock<Sample> block;
    std::vector<double> left;
};

// The clock settings a case plays, as normalised values (step k of N at k / N). Flavor 0 plays
// every click on its pulse's first frame at one level; Flavor 1 gives each pulse its accent
// (pulse 1 and the pattern's marks loudest) and swings the others off the grid.
void setClock(Session<>& session, int32 countIndex, int32 tuple, double flavor) {
    session.set(1, countIndex / 32.0);
    session.set(2, tuple / 16.0);
    session.set(3, 0.0);
    session.set(4, flavor);
}

struct MeterCase {
    std::string name;
    ScriptedTransport::Script script;
    int32 countIndex;
    int32 pulsesPerBarPattern;  // the Count's pulses: the pattern wraps after them
    int32 tuple;
    int32 fixedBlock = 0;  // 0: a random mix of sizes
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class FollowMeter : public ::testing::TestWithParam<MeterCase> {};

// Two seconds stopped (Ardour's export pre-roll), then 25 seconds rolling from position 0.
void playCase(Session<>& session, const MeterCase& c) {
    for (int b = 0; b < 94; ++b) session.play(1024);
    session.transport.play();
    BlockSizes sizes(17, c.fixedBlock);
    while (session.played() < kPreRoll + static_cast<int64>(25 * c.script.sampleRate))
        ASSERT_NO_FATAL_FAILURE(session.play(sizes.next()));
}

TEST_P(FollowMeter, ClicksOnTheGridAndPulseOneOnEveryBarLine) {
    const MeterCase& c = GetParam();
    Session<> even(c.script);
    setClock(even, c.countIndex, c.tuple, 0.0);
    ASSERT_NO_FATAL_FAILURE(playCase(even, c));
    // The pre-roll is silent.
    for (int64 i = 0; i < kPreRoll; ++i)
        ASSERT_LT(std::fabs(even.left[static_cast<std::size_t>(i)]), 1e-6) << "frame " << i;

    const std::vector<int64> heard = onsetsIn(even.left);
    const std::vector<GridPulse> grid =
        gridOf(c.script, c.tuple, 0.0, kPreRoll, even.played() - 2000);
    ASSERT_GT(grid.size(), 20u);
    ASSERT_GE(heard.size(), grid.size());
    for (std::size_t k = 0; k < grid.size(); ++k) {
        ASSERT_LE(std::llabs(heard[k] - grid[k].frame), 1)
            << "click " << k << " heard at " << heard[k] << ", the grid's at " << grid[k].frame;
    }

    // Accented: every host bar line sounds pulse 1 (on the grid, at the first bar's level), no
    // click of its bar is louder, and the pattern's quiet pulses are well below it.
    Session<> accented(c.script);
    setClock(accented, c.countIndex, c.tuple, 1.0);
    ASSERT_NO_FATAL_FAILURE(playCase(accented, c));
    const std::vector<int64> clicks = onsetsIn(accented.left);
    double downbeat = 0.0, quietest = 1.0;
    std::size_t next = 0;
    for (const GridPulse& line : grid) {
        if (line.indexInBar != 0) continue;
        while (next < clicks.size() && clicks[next] < line.frame - 1) ++next;
        ASSERT_LT(next, clicks.size());
        ASSERT_LE(std::llabs(clicks[next] - line.frame), 1) << "bar line at " << line.frame;
        const double level = peakAfter(accented.left, clicks[next]);
        if (downbeat == 0.0) downbeat = level;
        EXPECT_NEAR(level, downbeat, 0.06 * downbeat) << "bar line at " << line.frame;
        const int64 barEnd =
            line.frame + static_cast<int64>(60.0 * c.script.sampleRate / c.script.tempo *
                                            c.script.numerator * 4.0 / c.script.denominator);
        for (std::size_t k = next + 1; k < clicks.size() && clicks[k] < barEnd - 1; ++k) {
            const double other = peakAfter(accented.left, clicks[k]);
            EXPECT_LT(other, level * 1.03) << "click at " << clicks[k];
            quietest = std::min(quietest, other);
        }
    }
    EXPECT_LT(quietest, 0.8 * downbeat);
}

constexpr ScriptedTransport::Script kFourFour{.tempo = 93.7};

INSTANTIATE_TEST_SUITE_P(
    Vst3, FollowMeter,
    ::testing::Values(
        MeterCase{"FourFourCountThree", kFourFour, 3, 3, 4},
        MeterCase{"FourFourRoundedLikeArdour", {.tempo = 93.7, .ticksPerBeat = 1920.0}, 4, 4, 4},
        MeterCase{"SevenEightCountSevenEighths",
                  {.tempo = 93.7, .numerator = 7, .denominator = 8, .ticksPerBeat = 1920.0},
                  7,
                  7,
                  8},
        MeterCase{"SixEightCountSixEighths",
                  {.sampleRate = 44100.0, .tempo = 140.3, .numerator = 6, .denominator = 8},
                  6,
                  6,
                  8},
        // Ardour 7's VST 3 host: the bar start one bar ahead and counted in 4/4.
        MeterCase{"ThreeFourWithArdoursBarPosition",
                  {.tempo = 100.0,
                   .numerator = 3,
                   .denominator = 4,
                   .ticksPerBeat = 1920.0,
                   .barPosition = BarPosition::barNumberTimesFour},
                  4,
                  4,
                  4,
                  1024},
        MeterCase{"SixEightWithArdoursBarPosition",
                  {.tempo = 93.7,
                   .numerator = 6,
                   .denominator = 8,
                   .barPosition = BarPosition::barNumberTimesFour},
                  6,
                  6,
                  8},
        MeterCase{
            "FiveFourWithoutBarPosition",
            {.tempo = 112.4, .numerator = 5, .denominator = 4, .barPosition = BarPosition::none},
            5,
            5,
            4}),
    tw3::test::CaseNames());

// Stopping lets the sounding click decay as it would have (bit for bit, up to where the next
// pulse would have begun) and begins no other; a locate while stopped and one while rolling (a
// loop's jump) re-phase from the block they arrive in.
TEST(Follow, StopLetsTheClickDecayAndLocatesRephaseAtOnce) {
    const ScriptedTransport::Script script{.tempo = 120.0};
    Session<> session(script), twin(script);
    for (Session<>* s : {&session, &twin}) {
        setClock(*s, 4, 4, 0.0);
        s->transport.play();
    }
    // Four beats and a little: 24000 frames a beat at 120 bpm, 48 kHz.
    for (int b = 0; b < 100; ++b) {
        session.play(1000);
        twin.play(1000);
    }
    session.transport.stop();
    for (int b = 0; b < 60; ++b) {
        session.play(1000);
        twin.play(1000);
    }
    const std::vector<int64> twinOnsets = onsetsIn(twin.left);
    const auto nextClick =
        *std::find_if(twinOnsets.begin(), twinOnsets.end(), [](int64 f) { return f > 100000; });
    ASSERT_EQ(nextClick, 120001);
    EXPECT_TRUE(std::equal(session.left.begin(),
                           session.left.begin() + static_cast<std::ptrdiff_t>(nextClick - 1),
                           twin.left.begin()))
        << "the stop cut the sounding click";
    EXPECT_NE(session.left[110000], 0.0);
    const std::vector<int64> stopped = onsetsIn(session.left);
    ASSERT_EQ(stopped.size(), 5u);
    for (std::size_t k = 0; k < stopped.size(); ++k)
        EXPECT_LE(std::llabs(stopped[k] - (1 + 24000 * static_cast<int64>(k))), 1) << k;

    // Located to beat 2 of bar 3 (q 9) while stopped, then rolling: clicks from the first frame
    // of the next block on, on the new grid.
    session.transport.locate(9.0);
    session.transport.play();
    const int64 rolled = session.played();
    BlockSizes sizes(3);
    while (session.played() < rolled + 4 * 24000 + 5000) session.play(sizes.next());
    // A loop's jump back to q 4 while rolling: the next block starts there.
    session.transport.locate(4.0);
    const int64 jumped = session.played();
    while (session.played() < jumped + 4 * 24000 + 5000) session.play(sizes.next());

    const std::vector<int64> heard = onsetsIn(session.left);
    std::vector<int64> expected(stopped);
    for (int k = 0; k < 5; ++k) expected.push_back(rolled + 1 + 24000 * k);
    for (int k = 0; k < 5; ++k) expected.push_back(jumped + 1 + 24000 * k);
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_LE(std::llabs(heard[k] - expected[k]), 1) << "click " << k;
}

struct FreeCase {
    std::string name;
    bool followHost;
    bool context;  // the host hands a context at all
    uint32 state;  // its flags, if it does
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreeWhereNoTransport : public ::testing::TestWithParam<FreeCase> {};

// A host that tells nothing of its transport, or Follow host off, gets the free click, bit for
// bit the engine's.
TEST_P(FreeWhereNoTransport, PlaysTheFreeClickBitForBit) {
    const FreeCase& c = GetParam();
    Session<double> session({.tempo = 133.3}, 41);
    session.transport.play();
    if (!c.followHost) session.set(kFollowHost, 0.0);
    ReferenceClock reference(48000.0);
    std::srand(41);
    reference.reset();
    std::vector<double> left(kMaxBlock), right(kMaxBlock);
    BlockSizes sizes(8);
    for (int b = 0; b < 200; ++b) {
        const int32 frames = sizes.next();
        ProcessContext* context = c.context ? session.transport.next(frames) : nullptr;
        if (context != nullptr && c.state != ~0u) context->state = c.state;
        ASSERT_EQ(session.plugin.process(session.block, frames, nullptr, context), kResultOk);
        reference.render(left.data(), right.data(), frames, {});
        ASSERT_EQ(std::memcmp(session.block.left(), left.data(),
                              sizeof(double) * static_cast<std::size_t>(frames)),
                  0)
            << "block " << b;
        ASSERT_EQ(std::memcmp(session.block.right(), right.data(),
                              sizeof(double) * static_cast<std::size_t>(frames)),
                  0)
            << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Vst3, FreeWhereNoTransport,
                         ::testing::Values(FreeCase{"NoContext", true, false, 0},
                                           FreeCase{"ContextWithoutMusicalTime", true, true,
                                                    ProcessContext::kSystemTimeValid |
                                                        ProcessContext::kContTimeValid},
                                           FreeCase{"FollowHostOff", false, true, ~0u}),
                         tw3::test::CaseNames());

// With a transport, the plug-in plays what the engine plays for the host time the context holds,
// in both sample sizes: the layout and the flags read as the host wrote them.
TEST(Follow, PlaysTheEnginesFollowModeForTheContextsTime) {
    for (const bool doubles : {false, true}) {
        ScriptedTransport transport({.tempo = 87.5,
                                     .numerator = 5,
                                     .denominator = 8,
                                     .ticksPerBeat = 1920.0,
                                     .barPosition = BarPosition::barNumberTimesFour});
        Plugin plugin;
        std::srand(5);
        plugin.start(48000.0, kMaxBlock, doubles ? kSample64 : kSample32);
        ReferenceClock reference(48000.0);
        std::srand(5);
        reference.reset();
        StereoBlock<float> floats(kMaxBlock);
        StereoBlock<double> wide(kMaxBlock);
        std::vector<float> fl(kMaxBlock), fr(kMaxBlock);
        std::vector<double> dl(kMaxBlock), dr(kMaxBlock);
        BlockSizes sizes(12);
        for (int b = 0; b < 300; ++b) {
            if (b == 20) transport.play();
            if (b == 150) transport.locate(17.25);
            if (b == 250) transport.stop();
            const int32 frames = sizes.next();
            ProcessContext* context = transport.next(frames);
            const tw3::HostTime time = tw3::vst3host::hostTimeOf(*context);
            if (doubles) {
                ASSERT_EQ(plugin.process(wide, frames, nullptr, context), kResultOk);
                reference.renderFollowing(dl.data(), dr.data(), frames, time);
                ASSERT_EQ(std::memcmp(wide.left(), dl.data(),
                                      sizeof(double) * static_cast<std::size_t>(frames)),
                          0)
                    << b;
                ASSERT_EQ(std::memcmp(wide.right(), dr.data(),
                                      sizeof(double) * static_cast<std::size_t>(frames)),
                          0)
                    << b;
            } else {
                ASSERT_EQ(plugin.process(floats, frames, nullptr, context), kResultOk);
                reference.renderFollowing(fl.data(), fr.data(), frames, time);
                ASSERT_EQ(std::memcmp(floats.left(), fl.data(),
                                      sizeof(float) * static_cast<std::size_t>(frames)),
                          0)
                    << b;
                ASSERT_EQ(std::memcmp(floats.right(), fr.data(),
                                      sizeof(float) * static_cast<std::size_t>(frames)),
                          0)
                    << b;
            }
        }
    }
}

}  // namespace
