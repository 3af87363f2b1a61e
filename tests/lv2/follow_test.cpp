// Follow host through the time port, as hosts drive it: time:Position objects in every block (as
// Ardour sends them, bar and beat rounded to 1/1920 of a beat) or only when something changes
// (as jalv sends them), typed as each host types them, in blocks of every size. The clicks in the
// sound lie on the host's grid within one frame, bar lines carry pulse 1's accent, a stop lets the
// sounding click ring out, a locate re-phases within the block; with Follow host off, without
// urid:map or without a musical position from the host, the click plays free, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/accent_patterns.h"
#include "engine/clock_state.h"
#include "lv2_harness/lv2_host.h"
#include "test_support/case_name.h"
#include "test_support/click_onsets.h"
#include "tests/lv2/render_cases.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

constexpr uint32_t kMaxBlock = 4096;
constexpr double kRate = 48000.0;

// The host's side: a tempo (quarter notes per minute) and a meter, rolling from position 0 at
// frame 0 unless told otherwise.
struct Session {
    double tempo = 93.7;
    double numerator = 4.0;
    double denominator = 4.0;

    double quartersPerBeat() const { return 4.0 / denominator; }
    double barLength() const { return numerator * quartersPerBeat(); }
    double positionAt(double frame, double from = 0.0) const {
        return from + frame * tempo / 60.0 / kRate;
    }

    // The object a host sends for position `q`: Ardour's bar (from 0) and beat within the bar,
    // the beat rounded to 1/1920 where the host rounds.
    PositionEvent event(double q, bool playing, bool rounded, double frame) const {
        const double bar = std::floor(q / barLength() + 1e-12);
        double beat = (q - bar * barLength()) / quartersPerBeat();
        if (rounded) beat = std::round(beat * 1920.0) / 1920.0;
        return PositionEvent{.frame = frame,
                             .speed = playing ? 1.0 : 0.0,
                             .bar = bar,
                             .barBeat = beat,
                             .beatUnit = denominator,
                             .beatsPerBar = numerator,
                             .beatsPerMinute = tempo};
    }
};

// The host's block sizes: a spread over 1..4096 frames, or one size throughout.
std::function<uint32_t()> mixedBlocks(uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] {
        std::uniform_real_distribution<double> octaves(0.0, 12.0);
        return static_cast<uint32_t>(std::exp2(octaves(*rng)));
    };
}

// Frames where a click sets in (the bend detector of test_support/click_onsets.h), its bend above
// every bend in the 500 frames before it. The clicks ring on into the next pulse, a slow smooth
// wave whose bends are tiny, while a new click bends it at once, however softly it starts; after
// an onset the click's own swings are passed over.
std::vector<double> clickOnsets(const std::vector<float>& channel) {
    const std::vector<std::size_t> found = tw3::test::clickOnsets(
        channel, {.lookBack = 500, .floor = 1e-12, .from = 500, .gap = 5000});
    return {found.begin(), found.end()};
}

// The exact frames of the host's grid from position `from` at frame `start` up to frame `end`:
// pulse j of each bar at j pulse lengths after its bar line.
struct GridPulse {
    double frame;
    bool barLine;
};

std::vector<GridPulse> gridOf(const Session& s, double tuple, double from, double start,
                              double end) {
    std::vector<GridPulse> grid;
    const double pulse = 1.0 / std::fmax(tuple * 0.25, 0.125);
    const double firstBar = std::floor(from / s.barLength()) * s.barLength();
    for (double line = firstBar;; line += s.barLength()) {
        for (int j = 0; j * pulse < s.barLength() - 1e-9; ++j) {
            const double q = line + j * pulse;
            if (q < from - 1e-9) continue;
            const double frame = start + (q - from) * 60.0 / s.tempo * kRate;
            if (frame >= end) return grid;
            grid.push_back({frame, j == 0});
        }
    }
}

// Every grid pulse has one click on the first or second frame after its exact frame, and no
// click sounds anywhere else (the detector skips the first 500 frames).
void expectOnGrid(const std::vector<double>& onsets, const std::vector<GridPulse>& grid,
                  double from) {
    std::vector<double> errors;
    std::size_t k = 0;
    for (const GridPulse& g : grid) {
        if (g.frame < from) continue;
        while (k < onsets.size() && onsets[k] < g.frame - 2.0) {
            ADD_FAILURE() << "a click off the grid at frame " << onsets[k];
            ++k;
        }
        ASSERT_LT(k, onsets.size()) << "no click for the pulse at frame " << g.frame;
        const double error = onsets[k] - g.frame;
        EXPECT_GT(error, 0.0) << "click at " << onsets[k] << " for " << g.frame;
        EXPECT_LE(error, 1.0 + 1e-6) << "click at " << onsets[k] << " for " << g.frame;
        errors.push_back(error);
        ++k;
    }
    for (; k < onsets.size(); ++k) ADD_FAILURE() << "an extra click at frame " << onsets[k];
    ASSERT_FALSE(errors.empty());
    std::printf("%zu clicks, onset after the exact frame: %.3f..%.3f frames\n", errors.size(),
                *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()));
}

// How a host sends its time.
struct HostStyle {
    std::string name;
    bool everyBlock;  // Ardour: a position in every block; jalv: only when something changed
    bool rounded;     // the beat rounded to 1/1920
    std::optional<AtomNumber> allAs;
    bool blank = false;
    double seconds = 120.0;

    // The tempo as the host's atom carries it: a Float unless every number is a Double.
    double tempoHeard(double tempo) const {
        return allAs == AtomNumber::asDouble ? tempo : double{static_cast<float>(tempo)};
    }
};

void PrintTo(const HostStyle& c, std::ostream* os) { *os << c.name; }

// Rolls `total` frames from frame 0, position 0, sending the time as `style` does.
StereoSamples roll(Rig& rig, const Session& s, const HostStyle& style, uint64_t total,
                   const std::function<uint32_t()>& nextBlock) {
    StereoSamples out;
    for (uint64_t done = 0; done < total;) {
        const auto frames = static_cast<uint32_t>(std::min<uint64_t>(nextBlock(), total - done));
        if (done == 0 || style.everyBlock) {
            PositionEvent e = s.event(s.positionAt(static_cast<double>(done)), true,
                                      style.rounded && done > 0, static_cast<double>(done));
            e.allAs = style.allAs;
            e.blank = style.blank;
            rig.time().add(0, e);
        }
        rig.run(frames);
        out.append(rig.left(), rig.right(), frames);
        done += frames;
    }
    return out;
}

const ClockSettings kOnGrid = settings(120, 4, 4.0, false, 0.0);  // every onset at pulse start

class Lv2FollowHosts : public ::testing::TestWithParam<HostStyle> {};

// Minutes at 93.7 bpm (ten as Ardour sends its time): however the host sends it, the click is
// the engine's anchored at the start and counted on by frames, bit for bit, and its clicks lie on
// the grid.
TEST_P(Lv2FollowHosts, MinutesOnTheHostsGridHoweverItSendsItsTime) {
    const Session s;
    const auto total = static_cast<uint64_t>(GetParam().seconds * kRate);
    Rig rig(kRate, kMaxBlock);
    rig.setControls(naturalValuesOf(kOnGrid));
    seedResets(5);
    rig.activate();
    const StereoSamples played = roll(rig, s, GetParam(), total, mixedBlocks(17));

    // The engine as the front end must drive it: the exact start, then frames.
    ReferenceClock reference(kRate);
    seedResets(5);
    reference.reset();
    StereoSamples expected;
    HostTime start{.playing = true,
                   .hasPosition = true,
                   .position = 0.0,
                   .hasTempo = true,
                   .tempo = GetParam().tempoHeard(s.tempo),
                   .hasBarStart = true,
                   .barStart = 0.0,
                   .hasMeter = true};
    reference.renderFollowing(kOnGrid, start, 4096, expected);
    HostTime on = start;
    on.hasPosition = on.hasBarStart = false;
    while (expected.left.size() < total) {
        const auto frames =
            static_cast<uint32_t>(std::min<uint64_t>(4096, total - expected.left.size()));
        reference.renderFollowing(kOnGrid, on, frames, expected);
    }
    EXPECT_TRUE(sameSamples(played, expected));

    Session heard = s;
    heard.tempo = GetParam().tempoHeard(s.tempo);
    expectOnGrid(clickOnsets(played.left),
                 gridOf(heard, 4.0, 0.0, 0.0, static_cast<double>(total) - 3.0), 500.0);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, Lv2FollowHosts,
    ::testing::Values(HostStyle{"ArdourEveryBlockRounded", true, true, std::nullopt, false, 600.0},
                      HostStyle{"EveryBlockExact", true, false, std::nullopt},
                      HostStyle{"JalvOnChangeOnly", false, false, std::nullopt},
                      HostStyle{"EveryNumberADouble", true, true, AtomNumber::asDouble},
                      HostStyle{"BlankObjects", true, true, std::nullopt, true}),
    test::CaseNames());

// A host meter other than the Count's bar: the pattern restarts at every host bar line, whose
// click carries pulse 1's accent, and every click lies on the host's grid.
struct MeterCase {
    std::string name;
    double numerator, denominator;
    int32_t count;
    double tuple;
    bool softerPulses = true;  // the pattern has pulses clearly softer than pulse 1
};

void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class Lv2FollowMeters : public ::testing::TestWithParam<MeterCase> {};

// The peak of each click, over the frames until the next one.
std::vector<double> peaksOf(const std::vector<float>& channel, const std::vector<double>& onsets) {
    std::vector<double> peaks;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const auto from = static_cast<std::size_t>(onsets[k]);
        const std::size_t to =
            std::min(channel.size(), k + 1 < onsets.size() ? static_cast<std::size_t>(onsets[k + 1])
                                                           : channel.size());
        double peak = 0.0;
        for (std::size_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(static_cast<double>(channel[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

TEST_P(Lv2FollowMeters, PatternRestartsOnEveryHostBarLineWithPulseOnesAccent) {
    const MeterCase& c = GetParam();
    Session s;
    s.tempo = 61.3;
    s.numerator = c.numerator;
    s.denominator = c.denominator;
    const uint64_t total = static_cast<uint64_t>(60.0 * kRate);
    const HostStyle ardour{"Ardour", true, true, std::nullopt};

    // On the grid, at Flavor 0.
    Rig grid(kRate, kMaxBlock);
    grid.setControls(naturalValuesOf(settings(120, c.count, c.tuple, false, 0.0)));
    grid.activate();
    const StereoSamples onGrid = roll(grid, s, ardour, total, mixedBlocks(3));
    Session heard = s;
    heard.tempo = double{static_cast<float>(s.tempo)};
    const std::vector<GridPulse> pulses = gridOf(heard, c.tuple, 0.0, 0.0, total - 3.0);
    expectOnGrid(clickOnsets(onGrid.left), pulses, 500.0);

    // The accents in full (Flavor 1): every bar line sounds as loud as the loudest click, and
    // the bar's other pulses are softer, the unmarked ones clearly.
    Rig accents(kRate, kMaxBlock);
    accents.setControls(naturalValuesOf(settings(120, c.count, c.tuple, false, 1.0)));
    accents.activate();
    const StereoSamples accented = roll(accents, s, ardour, total, mixedBlocks(4));
    const std::vector<double> onsets = clickOnsets(accented.left);
    const std::vector<double> peaks = peaksOf(accented.left, onsets);
    ASSERT_GT(onsets.size(), 20u);
    const double loudest = *std::max_element(peaks.begin(), peaks.end());
    double softest = loudest;
    int barLines = 0;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        const bool onBarLine = std::any_of(pulses.begin(), pulses.end(), [&](const GridPulse& g) {
            return g.barLine && std::fabs(onsets[k] - g.frame) <= 1.5;
        });
        if (onBarLine) {
            ++barLines;
            EXPECT_GE(peaks[k], 0.98 * loudest) << "bar line click at " << onsets[k];
        }
        softest = std::min(softest, peaks[k]);
    }
    EXPECT_GE(barLines, 10);
    if (c.softerPulses) {
        EXPECT_LT(softest, 0.9 * loudest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meters, Lv2FollowMeters,
    ::testing::Values(MeterCase{"FourFourWithCount3", 4.0, 4.0, 3, 4.0},
                      MeterCase{"SevenEightWithCount7Tuple8", 7.0, 8.0, 7, 8.0},
                      MeterCase{"SixEightWithCount6Tuple8", 6.0, 8.0, 6, 8.0},
                      MeterCase{"ThreeFourWithCount4", 3.0, 4.0, 4, 4.0, false}),
    test::CaseNames());

// Stop, then a locate while stopped, then roll again, in Ardour's fashion: a speed-0 object at
// the stop, nothing while stopped, the new position with speed 1. No click begins while stopped,
// the sounding one rings out, and the clicks after the locate lie on the grid from there.
TEST(Lv2FollowTransport, StopLetsTheClickRingOutAndALocateRephasesAtOnce) {
    const Session s;
    Rig rig(kRate, kMaxBlock);
    rig.setControls(naturalValuesOf(kOnGrid));
    rig.activate();
    StereoSamples out;
    const uint32_t block = 1000;
    const uint64_t stopAt = 10 * 48000 + 123 * block / 100;  // inside a block's span
    const uint64_t stoppedUntil = 14 * 48000;
    const double locatedTo = 37.5;  // mid-bar, on a beat
    const uint64_t end = 24 * 48000;
    for (uint64_t done = 0; done < end; done += block) {
        if (done == 0) rig.time().add(0, s.event(0.0, true, false, 0.0));
        if (done < stopAt && stopAt < done + block) {
            rig.time().add(static_cast<int64_t>(stopAt - done),
                           s.event(s.positionAt(static_cast<double>(stopAt)), false, true,
                                   static_cast<double>(stopAt)));
        }
        if (done == stoppedUntil)
            rig.time().add(0, s.event(locatedTo, true, false, static_cast<double>(done)));
        if (done > stoppedUntil) {
            rig.time().add(
                0, s.event(s.positionAt(static_cast<double>(done - stoppedUntil), locatedTo), true,
                           true, static_cast<double>(done)));
        }
        rig.run(block);
        out.append(rig.left(), rig.right(), block);
    }
    const std::vector<double> onsets = clickOnsets(out.left);
    const std::vector<GridPulse> before = gridOf(s, 4.0, 0.0, 0.0, static_cast<double>(stopAt));
    const std::vector<GridPulse> after =
        gridOf(s, 4.0, locatedTo, static_cast<double>(stoppedUntil), static_cast<double>(end) - 3);
    std::vector<GridPulse> expected = before;
    expected.insert(expected.end(), after.begin(), after.end());
    expectOnGrid(onsets, expected, 500.0);

    // The click sounding at the stop runs on past it, falling away, not cut.
    const auto stop = static_cast<std::size_t>(stopAt);
    double ringing = 0.0;
    for (std::size_t i = stop; i < stop + 200; ++i)
        ringing = std::max(ringing, std::fabs(static_cast<double>(out.left[i])));
    EXPECT_GT(ringing, 1e-4);
}

// A tempo change inside a block, as Ardour sends one at a tempo-map point: the block splits at
// the object's frame, and the click is the engine's driven through the two stretches.
TEST(Lv2FollowTransport, ATimePointInsideABlockSplitsItThere) {
    Session s;
    Rig rig(kRate, kMaxBlock);
    rig.setControls(naturalValuesOf(kOnGrid));
    seedResets(8);
    rig.activate();
    ReferenceClock reference(kRate);
    seedResets(8);
    reference.reset();
    StereoSamples played, expected;
    const auto timeOf = [](const PositionEvent& e) {
        const double q = *e.bar * *e.beatsPerBar * (4.0 / *e.beatUnit);
        return HostTime{
            .playing = true,
            .hasPosition = true,
            .position = q + double{static_cast<float>(*e.barBeat)} * (4.0 / *e.beatUnit),
            .hasTempo = true,
            .tempo = double{static_cast<float>(*e.beatsPerMinute)},
            .hasBarStart = true,
            .barStart = q,
            .hasMeter = true,
            .meterNumerator = *e.beatsPerBar,
            .meterDenominator = *e.beatUnit};
    };
    const PositionEvent first = s.event(0.0, true, false, 0.0);
    rig.time().add(0, first);
    rig.run(4096);
    reference.renderFollowing(kOnGrid, timeOf(first), 4096, expected);
    played.append(rig.left(), rig.right(), 4096);
    // 3000 frames into the next block, the tempo becomes 140.25 at a bar line.
    const double q = s.positionAt(4096 + 3000);
    Session faster = s;
    faster.tempo = 140.25;
    const PositionEvent change = faster.event(q, true, false, 4096 + 3000);
    rig.time().add(3000, change);
    rig.run(4096);
    played.append(rig.left(), rig.right(), 4096);
    HostTime on = timeOf(first);
    on.hasPosition = on.hasBarStart = false;
    reference.renderFollowing(kOnGrid, on, 3000, expected);
    reference.renderFollowing(kOnGrid, timeOf(change), 1096, expected);
    HostTime onFaster = timeOf(change);
    onFaster.hasPosition = onFaster.hasBarStart = false;
    for (int block = 0; block < 50; ++block) {
        rig.run(4096);
        played.append(rig.left(), rig.right(), 4096);
        reference.renderFollowing(kOnGrid, onFaster, 4096, expected);
    }
    EXPECT_TRUE(sameSamples(played, expected));
}

// Where the click cannot or must not follow, it plays free, bit for bit: Follow host off, a host
// without urid:map, a host that says only whether it rolls (jalv without a timebase master), and
// objects of another type.
struct FreeCase {
    std::string name;
    bool followOff = false;
    HostFeatures features = HostFeatures::uridMap;
    bool positionKnown = true;  // the host sends its bar and beat
    bool otherObjects = false;  // objects that are not time:Position
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class Lv2FollowFree : public ::testing::TestWithParam<FreeCase> {};

TEST_P(Lv2FollowFree, PlaysTheFreeClickBitForBit) {
    const FreeCase& c = GetParam();
    const Session s;
    if (c.features == HostFeatures::none) {
        // The same rig's buffers, on an instance made without the map.
        Instance bare(kRate, HostFeatures::none);
        std::array<float, kParameterCount> controls = naturalValuesOf(kOnGrid);
        std::vector<float> left(kMaxBlock), right(kMaxBlock);
        float on = 1.0f;
        TimeSequence time;
        for (const ParameterId id : kParameterIds)
            bare.connect(ports().controls[indexOf(id)], &controls[indexOf(id)]);
        bare.connect(ports().outputLeft, left.data());
        bare.connect(ports().outputRight, right.data());
        bare.connect(ports().inputLeft, left.data());
        bare.connect(ports().inputRight, right.data());
        bare.connect(ports().enabled, &on);
        bare.connect(ports().follow, &on);
        bare.connect(ports().time, time.sequence());
        seedResets(9);
        bare.activate();
        ReferenceClock reference(kRate);
        seedResets(9);
        reference.reset();
        StereoSamples played, expected;
        for (uint32_t done = 0; done < 30 * 1024; done += 1024) {
            time.add(0, s.event(s.positionAt(done), true, true, done));
            bare.run(1024);
            time.clear();
            played.append(left.data(), right.data(), 1024);
            reference.render(kOnGrid, 1024, expected);
        }
        EXPECT_TRUE(sameSamples(played, expected));
        return;
    }
    Rig rig(kRate, kMaxBlock);
    rig.setControls(naturalValuesOf(kOnGrid));
    if (c.followOff) rig.follow() = 0.0f;
    seedResets(9);
    rig.activate();
    ReferenceClock reference(kRate);
    seedResets(9);
    reference.reset();
    StereoSamples played, expected;
    const auto blocks = mixedBlocks(5);
    for (uint64_t done = 0; done < 20 * 48000;) {
        const uint32_t frames = blocks();
        PositionEvent e =
            s.event(s.positionAt(static_cast<double>(done)), true, true, static_cast<double>(done));
        if (!c.positionKnown) e = PositionEvent{.frame = static_cast<double>(done), .speed = 1.0};
        if (c.otherObjects) {
            // An object of another class with the same keys, then a bare number.
            std::vector<uint64_t> body(2, 0);
            const LV2_Atom_Object_Body head{0, uridOf("urn:larkwisper:test#NotAPosition")};
            std::memcpy(body.data(), &head, sizeof head);
            rig.time().addRaw(frames / 2, uridOf(LV2_ATOM__Object), body.data(), sizeof head);
            const float value = 1.0f;
            rig.time().addRaw(frames / 3, uridOf(LV2_ATOM__Float), &value, sizeof value);
        } else {
            rig.time().add(frames / 2, e);
        }
        rig.run(frames);
        played.append(rig.left(), rig.right(), frames);
        reference.render(kOnGrid, frames, expected);
        done += frames;
    }
    EXPECT_TRUE(sameSamples(played, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Lv2FollowFree,
    ::testing::Values(FreeCase{.name = "FollowHostOff", .followOff = true},
                      FreeCase{.name = "NoUridMap", .features = HostFeatures::none},
                      FreeCase{.name = "OnlyPlayState", .positionKnown = false},
                      FreeCase{.name = "ObjectsOfAnotherClass", .otherObjects = true}),
    test::CaseNames());

}  // namespace
}  // namespace tw3::lv2test
