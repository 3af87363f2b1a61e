#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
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
// digest of the output, bit for bit.
struct Played {
    std::vector<Onset> onsets;
    uint64_t digest = 1469598103934665603u;
};

Played play(Follower& f, uint64_t total, const std::function<uint32_t()>& nextBlock,
            const std::function<HostTime(double)>& timeAt, bool measure) {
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
        }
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

    // Every other way of delivering the same ten minutes plays the same frames, bit for bit.
    struct Variant {
        const char* name;
        std::function<uint32_t()> blocks;
        std::function<HostTime(double)> timeAt;
    };
    const auto firstBlockOnly = [&](double frame) {
        HostTime time = exact.at(exact.exactPosition(frame));
        if (frame > 0.0) time = HostTime{.playing = true};
        return time;
    };
    const Variant variants[] = {
        {"mixed blocks, exact", mixedBlocks(93), exactTime},
        {"4096, rounded", fixedBlocks(4096), roundedTime},
        {"mixed blocks, rounded", mixedBlocks(7), roundedTime},
        {"single frames, rounded", fixedBlocks(1), roundedTime},
        {"mixed blocks, position only at the start", mixedBlocks(11), firstBlockOnly},
    };
    for (const Variant& v : variants) {
        Follower f(GetParam().settings, exact.rate);
        const Played p = play(f, total, v.blocks, v.timeAt, false);
        EXPECT_EQ(p.digest, measured.digest) << v.name;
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

}  // namespace
}  // namespace tw3
