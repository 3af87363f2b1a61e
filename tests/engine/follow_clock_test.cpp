#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/block_plan.h"
#include "engine/clock_engine.h"
#include "engine/follow_clock.h"
#include "test_support/case_name.h"

namespace tw3 {
namespace {

// A host's transport, scripted: what it says at each frame of its timeline. Positions are the
// host's own arithmetic from its frame count; `roundedTo` > 0 rounds them to that fraction of the
// meter's beat, as Ardour rounds to its tick of 1/1920 beat. Bar starts are exact.
struct Transport {
    double rate = 48000.0;
    double tempo = 93.7;
    double numerator = 4.0;
    double denominator = 4.0;
    double roundedTo = 0.0;  // ticks per beat, 0 for exact positions
    enum class BarStart {
        exact,
        none,
        oneBarAhead4q,  // bar number from 1 times 4 quarter notes, as Ardour 7's VST 3 host sends
    } barStart = BarStart::exact;

    double barLength() const { return numerator * 4.0 / denominator; }

    // Exact position (quarter notes) at `frame` of a roll from position `from`.
    double exactPosition(double frame, double from = 0.0) const {
        return from + frame * tempo / (60.0 * rate);
    }

    HostTime at(double position) const {
        HostTime time;
        time.playing = true;
        time.hasPosition = true;
        const double bar = std::floor(position / barLength()) * barLength();
        time.position = position;
        if (roundedTo > 0.0) {
            const double perQuarter = roundedTo * denominator / 4.0;
            time.position = std::nearbyint(position * perQuarter) / perQuarter;
        }
        time.hasTempo = true;
        time.tempo = tempo;
        time.hasMeter = true;
        time.meterNumerator = numerator;
        time.meterDenominator = denominator;
        switch (barStart) {
            case BarStart::exact:
                time.hasBarStart = true;
                time.barStart = bar;
                break;
            case BarStart::none: break;
            case BarStart::oneBarAhead4q:
                time.hasBarStart = true;
                time.barStart = (std::floor(position / 4.0) + 1.0) * 4.0;
                break;
        }
        return time;
    }
};

// The exact frame of position `q` on a roll from position `from`, worked out apart from the
// engine, in long double.
long double exactFrame(const Transport& t, double q, double from = 0.0) {
    return (static_cast<long double>(q) - from) * 60.0L * t.rate / t.tempo;
}

struct Onset {
    double frame;   // first frame of the click, from the start of the run
    int32_t pulse;  // the pulse number sounding after the block that holds it
};

// One plug-in instance in follow mode, as a front end holds it.
struct Follower {
    ClockState state;
    FollowClock follow;
    ClockSettings settings;
    double rate;

    Follower(const ClockSettings& s, double r) : settings(s), rate(r) {
        std::memset(&state, 0, sizeof state);
        resetClockState(state, [] { return 4321; });
        resetFollowClock(follow);
    }

    void render(const HostTime& time, double* left, double* right, uint32_t frames) {
        renderFollowBlock(state, follow, settings, rate, time, left, right, frames);
    }
};

// Where a block's click begins: the block rendered again from the same state with the transport
// stopped is the sounding click running on with no pulse begun, so the first frame where the two
// part is the first frame of the new click. `frames` if none begins.
uint32_t firstClickFrame(const Follower& before, HostTime time, const double* rendered,
                         uint32_t frames) {
    Follower stopped = before;
    time.playing = false;
    std::vector<double> left(frames), right(frames);
    stopped.render(time, left.data(), right.data(), frames);
    for (uint32_t i = 0; i < frames; ++i)
        if (std::memcmp(&left[i], &rendered[i], sizeof(double)) != 0) return i;
    return frames;
}

// Plays `total` frames in blocks from `nextBlock`, the host's time at each block's first frame
// from `timeAt` (absolute frame -> time); measures each click's first frame where `measure` is
// set (one click per block at most: every pulse here is longer than any block), and keeps a
// digest of the output, bit for bit: of all of it, and of its first minute at 8 kHz.
constexpr uint64_t kFirstMinute = 8000 * 60;

struct Played {
    std::vector<Onset> onsets;
    uint64_t digest = 1469598103934665603u;
    uint64_t firstMinuteDigest = 0;
};

Played play(Follower& f, uint64_t total, const std::function<uint32_t()>& nextBlock,
            const std::function<HostTime(double)>& timeAt, bool measure,
            std::vector<double>* kept = nullptr) {
    Played played;
    std::vector<double> left(4096), right(4096);
    for (uint64_t done = 0; done < total;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(nextBlock(), total - done));
        const HostTime time = timeAt(static_cast<double>(done));
        std::optional<Follower> before;
        if (measure) before = f;
        f.render(time, left.data(), right.data(), n);
        if (measure) {
            const uint32_t at = firstClickFrame(*before, time, left.data(), n);
            if (at < n) played.onsets.push_back({static_cast<double>(done + at), f.state.pulse});
        }
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, &left[i], sizeof bits);
            played.digest = (played.digest ^ bits) * 1099511628211u;
            if (done + i + 1 == kFirstMinute) played.firstMinuteDigest = played.digest;
        }
        if (kept != nullptr)
            kept->insert(kept->end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
        done += n;
    }
    return played;
}

std::function<uint32_t()> fixedBlocks(uint32_t n) {
    return [n] { return n; };
}

// Block sizes from 1 to 4096, spread evenly over their logarithm, from a fixed seed.
std::function<uint32_t()> mixedBlocks(uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] {
        std::uniform_real_distribution<double> octaves(0.0, 12.0);
        return static_cast<uint32_t>(std::exp2(octaves(*rng)));
    };
}

// The onset of pulse `number` within its pulse, in frames, as the block plan has it at the
// host's tempo.
double plannedOnset(const Follower& f, double tempo, int32_t number) {
    ClockState state = f.state;
    ClockSettings settings = f.settings;
    settings.tempo = static_cast<int32_t>(std::floor(tempo + 0.5));
    planBlockAtTempo(state, settings, f.rate, tempo);
    return state.onset[number];
}

// A pulse of the host's grid: its exact frame and its number in the Count's pattern.
struct GridPulse {
    long double frame;
    int32_t number;
};

// The grid of a roll from bar line `from` over `total` frames, worked out from the host's bars
// alone: pulse j of each bar at j pulse lengths after the bar line, numbered (j mod count) + 1,
// the last one cut by the next bar line.
std::vector<GridPulse> gridOf(const Transport& t, const ClockSettings& settings, double from,
                              uint64_t total) {
    std::vector<GridPulse> grid;
    const double pulse = 1.0 / std::fmax(settings.tuple * 0.25, 0.125);
    const int32_t count = countMap[settings.countIndex];
    for (double line = from;; line += t.barLength()) {
        for (int32_t j = 0; j * pulse < t.barLength() - 1e-9; ++j) {
            const long double frame = exactFrame(t, line + j * pulse, from);
            if (frame >= static_cast<long double>(total)) return grid;
            grid.push_back({frame, count > 0 ? j % count + 1 : 1});
        }
    }
}

// Each measured click begins on the first frame after its pulse's exact frame plus its onset
// (within one frame of the grid, never before it) and plays its pulse's number: pulse 1, with
// its accent, on every host bar line. Clicks that would begin in the last two frames may or may
// not be there.
void expectOnGrid(const std::vector<Onset>& onsets, const std::vector<GridPulse>& grid,
                  const Follower& f, const Transport& t, uint64_t total) {
    size_t k = 0;
    for (const GridPulse& g : grid) {
        const long double due = g.frame + plannedOnset(f, t.tempo, g.number);
        if (due >= static_cast<long double>(total) - 2.0L) break;
        ASSERT_LT(k, onsets.size()) << "missing click at frame " << static_cast<double>(due);
        EXPECT_GT(onsets[k].frame, due - 1e-6L) << "click " << k;
        EXPECT_LE(onsets[k].frame, due + 1.0L + 1e-6L) << "click " << k;
        EXPECT_EQ(onsets[k].pulse, g.number) << "click " << k;
        ++k;
    }
    for (; k < onsets.size(); ++k)
        EXPECT_GE(onsets[k].frame, static_cast<double>(total) - 3.0) << "extra click " << k;
}

// ---- Ten minutes at a fractional tempo ----------------------------------------------------------

struct LongRunCase {
    const char* name;
    ClockSettings settings;
};

void PrintTo(const LongRunCase& c, std::ostream* os) {
    *os << c.name << ": count index " << c.settings.countIndex << ", tuple " << c.settings.tuple
        << ", triplet " << c.settings.triplet << ", flavor " << c.settings.flavor;
}

class FollowLongRun : public ::testing::TestWithParam<LongRunCase> {};

#if defined(TW3_FEWER_FOLLOW_FRAMES)
constexpr double kLongRunSeconds = 60.0;
#else
constexpr double kLongRunSeconds = 600.0;
#endif

TEST_P(FollowLongRun, OnsetsOnTheGridWhateverTheBlocksAndTheRounding) {
    const Transport exact{.rate = 8000.0};
    Transport rounded = exact;
    rounded.roundedTo = 1920.0;
    const auto total = static_cast<uint64_t>(kLongRunSeconds * exact.rate);
    const auto exactTime = [&](double frame) { return exact.at(exact.exactPosition(frame)); };
    const auto roundedTime = [&](double frame) { return rounded.at(exact.exactPosition(frame)); };

    // Blocks of 1024 (shorter than the time between two clicks), exact positions, every click
    // measured.
    Follower reference(GetParam().settings, exact.rate);
    const Played measured = play(reference, total, fixedBlocks(1024), exactTime, true);

    const std::vector<GridPulse> grid = gridOf(exact, GetParam().settings, 0.0, total);
    EXPECT_GT(grid.size(), static_cast<size_t>(kLongRunSeconds));
    expectOnGrid(measured.onsets, grid, reference, exact, total);

    // Every other way of delivering the same ten minutes plays the same frames, bit for bit
    // (single frames, the slowest to run, over the first minute).
    struct Variant {
        const char* name;
        std::function<uint32_t()> blocks;
        std::function<HostTime(double)> timeAt;
        uint64_t frames;
    };
    const auto firstBlockOnly = [&](double frame) {
        HostTime time = exact.at(exact.exactPosition(frame));
        if (frame > 0.0) time = HostTime{.playing = true};
        return time;
    };
    const Variant variants[] = {
        {"mixed blocks, exact", mixedBlocks(93), exactTime, total},
        {"4096, rounded", fixedBlocks(4096), roundedTime, total},
        {"mixed blocks, rounded", mixedBlocks(7), roundedTime, total},
        {"mixed blocks, position only at the start", mixedBlocks(11), firstBlockOnly, total},
        {"single frames, exact", fixedBlocks(1), exactTime, kFirstMinute},
        {"single frames, rounded", fixedBlocks(1), roundedTime, kFirstMinute},
    };
    for (const Variant& v : variants) {
        Follower f(GetParam().settings, exact.rate);
        const Played p = play(f, v.frames, v.blocks, v.timeAt, false);
        if (v.frames == total) {
            EXPECT_EQ(p.digest, measured.digest) << v.name;
        } else {
            EXPECT_EQ(p.firstMinuteDigest, measured.firstMinuteDigest) << v.name;
        }
    }
}

const LongRunCase kLongRuns[] = {
    // Flavor 0 and no triplet: every click's onset is its pulse's start.
    {"OnsetAtPulseStart",
     {.tempo = 120, .countIndex = 4, .tuple = 4.0, .triplet = false, .flavor = 0.0}},
    // Swing and triplet move the clicks within their pulses.
    {"SwungTriplets",
     {.tempo = 120, .countIndex = 4, .tuple = 8.0, .triplet = true, .flavor = 0.8}},
};

INSTANTIATE_TEST_SUITE_P(Follow, FollowLongRun, ::testing::ValuesIn(kLongRuns), test::CaseNames{});

// ---- Host meters against the Count
// ---------------------------------------------------------------

struct MeterCase {
    const char* name;
    double numerator;
    double denominator;
    ClockSettings settings;
    Transport::BarStart barStart = Transport::BarStart::exact;
};

void PrintTo(const MeterCase& c, std::ostream* os) {
    *os << c.name << ": " << c.numerator << "/" << c.denominator << ", count index "
        << c.settings.countIndex << ", tuple " << c.settings.tuple;
}

class FollowMeter : public ::testing::TestWithParam<MeterCase> {};

// Eight host bars: every click on its grid pulse, pulse 1 on every bar line, the pattern wrapping
// every Count pulses and starting again at each bar line.
TEST_P(FollowMeter, PatternRestartsOnEveryHostBarLine) {
    const MeterCase& c = GetParam();
    const Transport t{
        .numerator = c.numerator, .denominator = c.denominator, .barStart = c.barStart};
    const auto total = static_cast<uint64_t>(exactFrame(t, 8.0 * t.barLength()));
    Follower f(c.settings, t.rate);
    const Played played = play(
        f, total, fixedBlocks(512), [&](double frame) { return t.at(t.exactPosition(frame)); },
        true);
    expectOnGrid(played.onsets, gridOf(t, c.settings, 0.0, total), f, t, total);
}

constexpr ClockSettings kStraight{.countIndex = 4, .tuple = 4.0, .triplet = false, .flavor = 0.0};

const MeterCase kMeters[] = {
    {"FourFourCount3", 4.0, 4.0, {.countIndex = 3, .tuple = 4.0, .flavor = 0.5}},
    {"SevenEightCount7Tuple8", 7.0, 8.0, {.countIndex = 7, .tuple = 8.0, .flavor = 0.5}},
    {"SixEightCount6Tuple8", 6.0, 8.0, {.countIndex = 6, .tuple = 8.0, .flavor = 0.5}},
    // 3.5 quarter notes a bar in quarter-note pulses: the fourth is cut short by the bar line.
    {"SevenEightQuarterPulses", 7.0, 8.0, {.countIndex = 4, .tuple = 4.0, .flavor = 0.5}},
    {"Count0EveryPulseAlike", 3.0, 4.0, {.countIndex = 0, .tuple = 4.0, .flavor = 0.5}},
    // Ardour 7's VST 3 host: bar numbers from 1 times four quarter notes, a bar ahead and, in 3/4,
    // no bar line at all. The bars then come from position 0.
    {"ArdourVst3BarStartFourFour", 4.0, 4.0, kStraight, Transport::BarStart::oneBarAhead4q},
    {"ArdourVst3BarStartThreeFour", 3.0, 4.0, kStraight, Transport::BarStart::oneBarAhead4q},
    {"NoBarStartFiveFour", 5.0, 4.0, kStraight, Transport::BarStart::none},
};

INSTANTIATE_TEST_SUITE_P(Follow, FollowMeter, ::testing::ValuesIn(kMeters), test::CaseNames{});

// ---- Start, stop, locate, loop, tempo change ---------------------------------------------------

// Whether any frame of the double output is not exactly 0.0.
uint32_t firstNonZero(const std::vector<double>& samples, uint32_t from = 0) {
    for (auto i = static_cast<size_t>(from); i < samples.size(); ++i)
        if (samples[i] != 0.0) return static_cast<uint32_t>(i);
    return static_cast<uint32_t>(samples.size());
}

// A roll that starts part-way through a pulse stays silent until the next grid pulse; one that
// starts on a bar line clicks at once. A fresh instance is exactly silent before its first click.
TEST(Follow, StartSoundsFromTheNextGridPulseOn) {
    const Transport t;
    struct Start {
        double position;
        double nextPulse;
    };
    const double oneFrame = t.exactPosition(1.0);  // in quarter notes
    // Within half a frame after a pulse, the pulse sounds from the first frame; further on, the
    // next one is the first.
    for (const Start s : {Start{2.5, 3.0}, Start{8.0, 8.0}, Start{-0.75, 0.0}, Start{3.999, 4.0},
                          Start{8.0 + 0.3 * oneFrame, 8.0}, Start{8.0 + 0.6 * oneFrame, 9.0}}) {
        Follower f(kStraight, t.rate);
        const long double due = exactFrame(t, s.nextPulse, s.position);
        std::vector<double> out;
        play(
            f, static_cast<uint64_t>(due) + 10, fixedBlocks(256),
            [&](double frame) { return t.at(t.exactPosition(frame, s.position)); }, false, &out);
        const uint32_t first = firstNonZero(out);
        EXPECT_GT(first, due - 1e-6L) << s.position;
        EXPECT_LE(first, due + 1.0L + 1e-6L) << s.position;
        EXPECT_EQ(f.state.pulse, static_cast<int32_t>(std::fmod(s.nextPulse, 4.0)) + 1)
            << s.position;
    }
}

// Stopping while a click sounds lets it run out exactly as it would have rolling; nothing new
// sounds while stopped, however long; rolling again from where it stopped clicks on the grid.
TEST(Follow, StopLetsTheClickRunOutAndStartsNothing) {
    const Transport t;
    const ClockSettings settings{.countIndex = 4, .tuple = 4.0, .flavor = 0.5};
    const uint32_t block = 512;
    // The stop comes 200 frames into the click of the pulse at quarter note 4, its gate open.
    const auto stopAt = static_cast<uint64_t>(exactFrame(t, 4.0) + 200.0L) / block * block + block;
    const double stopPosition = t.exactPosition(static_cast<double>(stopAt));

    Follower rolling(settings, t.rate);
    std::vector<double> rolled;
    const auto rollOn = [&](double frame) { return t.at(t.exactPosition(frame)); };
    play(rolling, stopAt + 48000, fixedBlocks(block), rollOn, false, &rolled);

    Follower f(settings, t.rate);
    std::vector<double> out;
    play(f, stopAt, fixedBlocks(block), rollOn, false, &out);
    ASSERT_EQ(out, std::vector<double>(rolled.begin(),
                                       rolled.begin() + static_cast<std::ptrdiff_t>(stopAt)));
    HostTime stopped = t.at(stopPosition);
    stopped.playing = false;
    double envelope = f.state.envelope;
    const int32_t pulse = f.state.pulse;
    std::vector<double> left(block), right(block);
    const auto nextOnset = static_cast<uint64_t>(exactFrame(t, 5.0));
    for (uint64_t done = stopAt; done < stopAt + 20 * 48000; done += block) {
        f.render(stopped, left.data(), right.data(), block);
        if (done + block <= nextOnset) {
            // The sounding click, not cut: the frames the roll played.
            ASSERT_TRUE(std::equal(left.begin(), left.end(),
                                   rolled.begin() + static_cast<std::ptrdiff_t>(done)))
                << "frame " << done;
        } else {
            ASSERT_LT(f.state.envelope, envelope) << "frame " << done;
        }
        ASSERT_EQ(f.state.pulse, pulse);
        envelope = f.state.envelope;
    }
    // Rolling again from the stop position: the next click on quarter note 5.
    std::vector<double> resumed;
    const Played played = play(
        f, 48000, fixedBlocks(block),
        [&](double frame) { return t.at(t.exactPosition(frame, stopPosition)); }, true, &resumed);
    ASSERT_EQ(played.onsets.size(), 1u);
    const long double due = exactFrame(t, 5.0, stopPosition) + plannedOnset(f, t.tempo, 2);
    EXPECT_GT(played.onsets[0].frame, due - 1e-6L);
    EXPECT_LE(played.onsets[0].frame, due + 1.0L + 1e-6L);
    EXPECT_EQ(played.onsets[0].pulse, 2);
}

// A locate forward to the middle of a pulse and a loop back to a bar line, with the host's
// positions rounded: the grid of the new position from the block of the jump on.
TEST(Follow, LocateAndLoopRephaseInTheBlockOfTheJump) {
    Transport t;
    t.roundedTo = 1920.0;
    const uint32_t block = 1024;
    const double locateFrame = 40.0 * block;  // from here the host plays from quarter note 17.25
    const double loopFrame = 80.0 * block;    // and from here again from quarter note 8
    const auto positionAt = [&](double frame) {
        if (frame >= loopFrame) return t.exactPosition(frame - loopFrame, 8.0);
        if (frame >= locateFrame) return t.exactPosition(frame - locateFrame, 17.25);
        return t.exactPosition(frame);
    };
    Follower f(kStraight, t.rate);
    const Played played = play(
        f, static_cast<uint64_t>(loopFrame) + 3 * block, fixedBlocks(block),
        [&](double frame) { return t.at(positionAt(frame)); }, true);

    struct Expected {
        long double frame;
        int32_t pulse;
    };
    std::vector<Expected> expected;
    for (double q = 0.0; exactFrame(t, q) < locateFrame; q += 1.0)
        expected.push_back({exactFrame(t, q), static_cast<int32_t>(std::fmod(q, 4.0)) + 1});
    for (double q = 18.0; locateFrame + exactFrame(t, q, 17.25) < loopFrame; q += 1.0)
        expected.push_back(
            {locateFrame + exactFrame(t, q, 17.25), static_cast<int32_t>(std::fmod(q, 4.0)) + 1});
    expected.push_back({loopFrame, 1});
    ASSERT_EQ(played.onsets.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_GT(played.onsets[k].frame, expected[k].frame - 1e-6L) << k;
        EXPECT_LE(played.onsets[k].frame, expected[k].frame + 1.0L + 1e-6L) << k;
        EXPECT_EQ(played.onsets[k].pulse, expected[k].pulse) << k;
    }
    EXPECT_LT(played.onsets.back().frame, loopFrame + block);
}

// A tempo change at a block start with the host's positions rounded: the clock re-anchors on its
// own exact position, so the clicks after the change stay on the new tempo's grid.
TEST(Follow, TempoChangeKeepsTheGridWithRoundedPositions) {
    Transport slow;
    slow.roundedTo = 1920.0;
    Transport fast = slow;
    fast.tempo = 131.3;
    const uint32_t block = 700;
    const double changeFrame = 431.0 * block;
    const double changePosition = slow.exactPosition(changeFrame);
    const auto total = static_cast<uint64_t>(changeFrame) + 30 * 48000;
    Follower f(kStraight, slow.rate);
    const Played played = play(
        f, total, fixedBlocks(block),
        [&](double frame) {
            if (frame < changeFrame) return slow.at(slow.exactPosition(frame));
            return fast.at(fast.exactPosition(frame - changeFrame, changePosition));
        },
        true);
    std::vector<long double> expected;
    for (double q = 0.0;; q += 1.0) {
        const long double frame = q < changePosition
                                      ? exactFrame(slow, q)
                                      : changeFrame + exactFrame(fast, q, changePosition);
        if (frame >= static_cast<long double>(total) - 2.0L) break;
        expected.push_back(frame);
    }
    ASSERT_EQ(played.onsets.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_GT(played.onsets[k].frame, expected[k] - 1e-6L) << k;
        EXPECT_LE(played.onsets[k].frame, expected[k] + 1.0L + 1e-6L) << k;
    }
}

// A host that gives its position but no usable tempo: the Tempo setting paces the pulses. One
// whose tempo lies beyond any host's is held to the follow mode's range. The tone follows the
// whole tempo nearest the host's, within the tone search's range.
TEST(Follow, TempoFromTheHostTheSettingOrTheRange) {
    struct TempoCase {
        bool hasTempo;
        double hostTempo;
        double pulsedAt;  // the tempo the pulses follow
        int32_t toneTempo;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TempoCase cases[] = {
        {true, 93.7, 93.7, 94},  {true, 93.4, 93.4, 93},      {false, 93.7, 100.0, 100},
        {true, nan, 100.0, 100}, {true, 0.0, 100.0, 100},     {true, -120.0, 100.0, 100},
        {true, inf, 100.0, 100}, {true, 5000.0, 1000.0, 240}, {true, 12.3, 12.3, 40},
        {true, 0.25, 1.0, 40},
    };
    for (const TempoCase& c : cases) {
        ClockSettings settings = kStraight;
        settings.tempo = 100;
        Follower f(settings, 8000.0);
        HostTime first;
        first.playing = true;
        first.hasPosition = true;
        first.hasTempo = c.hasTempo;
        first.tempo = c.hostTempo;
        // The position at the start only, then the clock runs on by itself.
        const double pulseFrames = 8000.0 * 60.0 / c.pulsedAt;
        const auto total = static_cast<uint64_t>(std::fmin(4.5 * pulseFrames, 1e6));
        const Played played = play(
            f, total, fixedBlocks(static_cast<uint32_t>(std::fmin(1024.0, pulseFrames / 2.0))),
            [&](double frame) { return frame == 0.0 ? first : HostTime{.playing = true}; }, true);
        ASSERT_GE(played.onsets.size(), 2u) << c.hostTempo;
        for (size_t k = 0; k < played.onsets.size(); ++k) {
            const double due = static_cast<double>(k) * pulseFrames;
            EXPECT_GT(played.onsets[k].frame, due - 1e-6) << c.hostTempo << " click " << k;
            EXPECT_LE(played.onsets[k].frame, due + 1.0 + 1e-6) << c.hostTempo << " click " << k;
        }
        EXPECT_EQ(f.state.lastTempo, c.toneTempo) << c.hostTempo;
    }
}

// Free-mode blocks before the follow mode: the pulse they left sounding plays no click off the
// grid; the first click is the grid's.
TEST(Follow, TakesOverFromFreeModeOnTheGrid) {
    const Transport t;
    const ClockSettings settings{
        .tempo = 97, .countIndex = 6, .tuple = 8.0, .triplet = true, .flavor = 0.7};
    Follower f(settings, t.rate);
    std::vector<double> left(4096), right(4096);
    for (int b = 0; b < 20; ++b) {
        const BlockPlan plan = planBlock(f.state, settings, t.rate);
        renderClockBlock(f.state, plan, left.data(), right.data(), 3000);
    }
    const double from = 2.25;  // a quarter into the pulse at 2.0 (tuple 8: pulses of half a beat)
    const Played played = play(
        f, 48000, fixedBlocks(512),
        [&](double frame) { return t.at(t.exactPosition(frame, from)); }, true);
    ASSERT_FALSE(played.onsets.empty());
    const long double due = exactFrame(t, 2.5, from) + plannedOnset(f, t.tempo, 2);
    EXPECT_GT(played.onsets[0].frame, due - 1e-6L);
    EXPECT_LE(played.onsets[0].frame, due + 1.0L + 1e-6L);
}

// A front end that plans a free block between follow blocks (an empty block in free mode, say)
// leaves tables made for another pulse length: the next follow block plans over them, so the
// clicks come out as if it had not.
TEST(Follow, AFreePlanBetweenBlocksIsPlannedOver) {
    const Transport t;
    const ClockSettings settings{
        .tempo = 94, .countIndex = 4, .tuple = 4.0, .triplet = true, .flavor = 0.5};
    const auto rollOn = [&](double frame) { return t.at(t.exactPosition(frame)); };
    Follower plain(settings, t.rate);
    const Played expected = play(plain, 200000, fixedBlocks(1000), rollOn, false);

    Follower f(settings, t.rate);
    Played played;
    std::vector<double> left(1000), right(1000);
    for (uint32_t done = 0; done < 200000; done += 1000) {
        f.render(rollOn(done), left.data(), right.data(), 1000);
        for (const double sample : left) {
            uint64_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            played.digest = (played.digest ^ bits) * 1099511628211u;
        }
        planBlock(f.state, settings, t.rate);  // free mode's plan at the whole tempo, no frames
    }
    EXPECT_EQ(played.digest, expected.digest);
}

// ---- What any host may send -------------------------------------------------------------------

// Values no host should send, in every field, in blocks up to 2^18 frames, in both output
// precisions: no invalid, division-by-zero or overflow flag, and only finite samples.
TEST(Follow, AnyHostTimeIsSafe) {
    const double values[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(uint64_t{0x7ff0000000000001u}),  // a signalling NaN
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(),
        0.0,
        -1.0,
        -1e12,
        1e15,
        3.0,
    };
    const ClockSettings settings{.tempo = 240, .countIndex = 32, .tuple = 16.0, .flavor = 1.0};
    constexpr uint32_t kLongBlock = 1u << 18;
    std::vector<float> fl(kLongBlock), fr(kLongBlock);
    std::vector<double> dl(kLongBlock), dr(kLongBlock);
    const auto finite = [](const auto& v, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            if (!std::isfinite(v[i])) return false;
        return true;
    };
    int field = 0;
    for (; field < 6; ++field) {
        for (const double value : values) {
            ClockState state;
            resetClockState(state);
            FollowClock follow;
            resetFollowClock(follow);
            const Transport t{.rate = 1000.0, .tempo = 1000.0};
            for (int b = 0; b < 6; ++b) {
                HostTime time = t.at(t.exactPosition(100.0 * b));
                switch (field) {
                    case 0: time.position = value; break;
                    case 1: time.tempo = value; break;
                    case 2: time.barStart = value; break;
                    case 3: time.meterNumerator = value; break;
                    case 4: time.meterDenominator = value; break;
                    case 5:
                        time.position = value;
                        time.tempo = value;
                        time.barStart = value;
                        time.meterNumerator = value;
                        time.meterDenominator = value;
                        break;
                }
                time.playing = b != 4;
                const uint32_t n = b == 3 && field == 5 ? kLongBlock : 100;
                std::feclearexcept(FE_ALL_EXCEPT);
                if (b % 2 == 0) {
                    renderFollowBlock(state, follow, settings, t.rate, time, fl.data(), fr.data(),
                                      n);
                    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
                    EXPECT_EQ(raised, 0) << "field " << field << " value " << value;
                    EXPECT_TRUE(finite(fl, n) && finite(fr, n)) << "field " << field;
                } else {
                    renderFollowBlock(state, follow, settings, t.rate, time, dl.data(), dr.data(),
                                      n);
                    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
                    EXPECT_EQ(raised, 0) << "field " << field << " value " << value;
                    EXPECT_TRUE(finite(dl, n) && finite(dr, n)) << "field " << field;
                }
            }
        }
    }
}

// ---- Free mode -------------------------------------------------------------------------------

// The plan at the settings' own tempo is free mode's plan, to the last bit, tables and cache too.
TEST(Follow, PlanAtTheSettingsTempoIsFreeModesPlan) {
    const ClockSettings cases[] = {
        {.tempo = 120, .countIndex = 4, .tuple = 4.0, .triplet = false, .flavor = 0.5},
        {.tempo = 80, .countIndex = 6, .tuple = 3.0, .triplet = true, .flavor = 0.5},
        {.tempo = 40, .countIndex = 0, .tuple = 0.0, .triplet = true, .flavor = 1.0},
        {.tempo = 240, .countIndex = 32, .tuple = 16.0, .triplet = false, .flavor = 0.0},
    };
    for (const ClockSettings& settings : cases) {
        ClockState free;
        std::memset(&free, 0, sizeof free);
        resetClockState(free, [] { return 99; });
        ClockState follow = free;
        const BlockPlan a = planBlock(free, settings, 44100.0);
        const BlockPlan b = planBlockAtTempo(follow, settings, 44100.0, settings.tempo);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << settings.tempo;
        EXPECT_EQ(std::memcmp(&free, &follow, sizeof free), 0) << settings.tempo;
    }
}

}  // namespace
}  // namespace tw3
