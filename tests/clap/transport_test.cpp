// Follow host through CLAP's transport: the host's time at each block's first frame and its
// transport events inside the block, played bit for bit as the engine's follow mode plays the
// same host time, split at the same frames; a scripted session whose clicks begin on the host's
// grid with the accent on its bar lines and stop with the transport; and the free click, bit for
// bit, wherever the host gives no transport or Follow host is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "test_support/case_name.h"
#include "test_support/click_onsets.h"
#include "test_support/walk.h"

namespace {

using tw3::claphost::Change;
using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::Plugin;
using tw3::claphost::ReferenceClock;
using tw3::claphost::StereoBlock;
using tw3::claphost::transportAt;
using tw3::test::Walk;

constexpr double kRate = 48000.0;
constexpr uint32_t kMaxBlock = 4096;

// A host's song: tempo and meter, where it starts, and how it rounds the positions it sends.
struct Song {
    std::string name;
    double tempo;
    uint16_t numerator, denominator;
    double count, tuple;  // the plug-in's Count index and Tuple
    double start;         // quarter notes
    double rounding;      // quarter notes the host rounds its positions to; 0: exact
};

void PrintTo(const Song& c, std::ostream* os) { *os << c.name; }

double barLengthOf(const Song& song) { return 4.0 * song.numerator / song.denominator; }

double rounded(double position, double unit) {
    return unit > 0.0 ? std::round(position / unit) * unit : position;
}

// The host's transport for a block that starts `frames` frames after the song's start.
clap_event_transport_t transportFor(const Song& song, double frames, bool playing) {
    const double exact = song.start + frames / kRate * song.tempo / 60.0;
    const double position = rounded(exact, song.rounding);
    const double bar = barLengthOf(song);
    return transportAt(playing, position, std::floor(position / bar) * bar, song.tempo,
                       song.numerator, song.denominator);
}

class FollowsTheHost : public ::testing::TestWithParam<Song> {};

// Blocks of any size from 1 to 4096 frames (a random mix), a parameter change now and then inside
// one, and twice a transport event inside a block that locates the song elsewhere: the plug-in
// plays what the engine plays for the same host time, sample for sample.
TEST_P(FollowsTheHost, BitForBitAsTheEngineFollowsTheSameTime) {
    const Song& song = GetParam();
    Host host;
    Plugin plugin(host);
    std::srand(21);
    plugin.start(kRate, 1, kMaxBlock);
    std::srand(21);
    ReferenceClock reference(kRate);
    StereoBlock block(kMaxBlock);
    EventList events;
    const std::vector<Change> settings = {{0, 1, song.count}, {0, 2, song.tuple}};
    for (const Change& c : settings) events.addValue(c.offset, c.id, c.value);
    plugin.flush(events);
    reference.render(nullptr, nullptr, 0, settings);

    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    Walk walk(77);
    double played = 0.0;  // frames since the song's start, as the host counts them
    for (int b = 0; played < 60.0 * kRate; ++b) {
        const uint32_t frames = 1 + walk.below(kMaxBlock);
        const clap_event_transport_t atStart = transportFor(song, played, true);
        const tw3::HostTime startTime = tw3::claphost::hostTimeOf(atStart);
        events.clear();
        if (b % 97 == 50 && frames > 2) {
            // A locate inside the block: the host moves the song 13.5 quarter notes on.
            const uint32_t at = frames / 2;
            played += 13.5 / song.tempo * 60.0 * kRate;
            const clap_event_transport_t moved = transportFor(song, played + at, true);
            events.addTransport(at, moved);
            const tw3::HostTime movedTime = tw3::claphost::hostTimeOf(moved);
            ASSERT_EQ(plugin.process(block, frames, &events, &atStart), CLAP_PROCESS_CONTINUE);
            reference.render(left.data(), right.data(), at, {}, nullptr, nullptr, &startTime);
            reference.render(left.data() + at, right.data() + at, frames - at, {}, nullptr, nullptr,
                             &movedTime);
        } else {
            std::vector<Change> changes;
            if (walk.below(20) == 0)
                changes.push_back({walk.below(frames), 4, walk.below(101) / 100.0});
            for (const Change& c : changes) events.addValue(c.offset, c.id, c.value);
            ASSERT_EQ(plugin.process(block, frames, &events, &atStart), CLAP_PROCESS_CONTINUE);
            reference.render(left.data(), right.data(), frames, changes, nullptr, nullptr,
                             &startTime);
        }
        for (uint32_t i = 0; i < frames; ++i) {
            if (block.left()[i] != left[i] || block.right()[i] != right[i]) {
                FAIL() << "block " << b << " (" << frames << " frames), frame " << i << ": plug-in "
                       << block.left()[i] << ", engine " << left[i];
            }
        }
        played += frames;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clap, FollowsTheHost,
    ::testing::Values(Song{"FourFourCountThree", 93.7, 4, 4, 3, 4, 0.0, 0.0},
                      Song{"FourFourRoundedAsArdour", 93.7, 4, 4, 4, 4, 0.3, 1.0 / 1920.0},
                      Song{"SevenEightCountSevenTupleEight", 121.3, 7, 8, 7, 8, 2.25, 0.0},
                      Song{"SixEightCountSixTupleEightRounded", 60.5, 6, 8, 6, 8, 0.0,
                           1.0 / 1920.0}),
    tw3::test::CaseNames());

// The frames where a click begins (test_support/click_onsets.h): where the waveform's step from
// one frame to the next jumps far above every step of the 64 frames before it (a decaying tail,
// or the dither's last bits), at least 2000 frames after the last.
std::vector<std::size_t> onsetsOf(const std::vector<float>& samples) {
    return tw3::test::clickOnsets(
        samples, {.difference = 1, .lookBack = 64, .rise = 100.0, .floor = 1e-9, .from = 65});
}

float peakAfter(const std::vector<float>& samples, std::size_t at) {
    return tw3::test::peakAfter(samples, at, 2000);
}

// A session as a musician meets it: 3/4 at 93.7 bpm from a position in the middle of a bar, in
// 512-frame blocks, Count 3 (no marks but the bar line), Tuple 4 (a pulse a quarter note),
// Flavor 0.5; the host stops after
// twenty seconds. Each click begins within a frame of its quarter note's exact frame (shuffled
// ones a fixed time after it), the loudest on the bar lines; after the stop no click begins and
// the last one rings out.
TEST(Transport, ClicksBeginOnTheHostsGridWithTheAccentOnBarLinesAndStopWithIt) {
    const Song song{"Session", 93.7, 3, 4, 3, 4, 1.4, 0.0};
    Host host;
    Plugin plugin(host);
    plugin.start(kRate, 512, 512);
    EventList events;
    events.addValue(0, 1, song.count);
    events.addValue(0, 2, song.tuple);
    events.addValue(0, 4, 0.5);
    plugin.flush(events);
    // The host stops two blocks after the click of the 32nd quarter note has begun.
    const double framesPerQuarter = 60.0 / song.tempo * kRate;
    const double stopAt =
        (std::floor((32.0 - song.start) * framesPerQuarter / 512.0) + 2.0) * 512.0;
    StereoBlock block(512);
    std::vector<float> left;
    for (double played = 0.0; played < stopAt + 5.0 * kRate; played += 512.0) {
        const clap_event_transport_t t = transportFor(song, played, played < stopAt);
        ASSERT_EQ(plugin.process(block, 512, nullptr, &t), CLAP_PROCESS_CONTINUE);
        left.insert(left.end(), block.left(), block.left() + 512);
    }
    const std::vector<std::size_t> onsets = onsetsOf(left);
    std::vector<double> grid;  // the exact frame of every quarter note before the stop
    for (double q = std::ceil(song.start); (q - song.start) * framesPerQuarter < stopAt; q += 1.0)
        grid.push_back((q - song.start) * framesPerQuarter);
    ASSERT_EQ(onsets.size(), grid.size()) << "a click skipped, doubled or begun after the stop";
    // Bar lines and the Count's marked pulses sound on their quarter note's frame; the pulses
    // between are shuffled by Flavor, each by the same frames after its own quarter note.
    float quietestBar = 1.0f, loudestOther = 0.0f;
    double shuffle = -1.0;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const double late = static_cast<double>(onsets[k]) - grid[k];
        const bool barLine = std::fmod(std::ceil(song.start) + static_cast<double>(k), 3.0) == 0.0;
        if (barLine || late < 1.0) {
            EXPECT_LE(std::fabs(late), 1.0) << "click " << k << " at frame " << onsets[k]
                                            << ", its quarter note at " << grid[k];
        } else {
            if (shuffle < 0.0) shuffle = late;
            EXPECT_NEAR(late, shuffle, 1.0) << "click " << k << " shuffled unlike the others";
        }
        const float peak = peakAfter(left, onsets[k]);
        if (barLine) {
            quietestBar = std::min(quietestBar, peak);
        } else {
            loudestOther = std::max(loudestOther, peak);
        }
    }
    EXPECT_GT(quietestBar, loudestOther) << "a bar line's click is not the loudest";
    // The last click rings on past the stop, unbroken.
    const auto stop = static_cast<std::size_t>(stopAt);
    EXPECT_GT(peakAfter(left, stop), 1e-3f) << "the stop cut the sounding click";
    EXPECT_LT(peakAfter(left, stop + 8000), peakAfter(left, stop) / 2.0f) << "it does not decay";
}

// A host that gives no transport plays the free click, bit for bit, with Follow host on (its
// starting value); a host that gives one plays it too once Follow host is off.
TEST(Transport, FreeClickWhereTheHostGivesNoTransportOrFollowHostIsOff) {
    for (const bool withTransport : {false, true}) {
        Host host;
        Plugin plugin(host);
        std::srand(8);
        plugin.start(kRate, 1, 1024);
        std::srand(8);
        ReferenceClock reference(kRate);
        ASSERT_EQ(plugin.value(5), 1.0);
        EventList events;
        if (withTransport) {
            events.addValue(0, 5, 0.0);
            plugin.flush(events);
            reference.render(nullptr, nullptr, 0, {{0, 5, 0.0}});
        }
        StereoBlock block(1024);
        std::vector<float> left(1024), right(1024);
        const clap_event_transport_t rolling = transportAt(true, 3.0, 0.0, 133.0);
        for (int b = 0; b < 200; ++b) {
            ASSERT_EQ(plugin.process(block, 1024, nullptr, withTransport ? &rolling : nullptr),
                      CLAP_PROCESS_CONTINUE);
            reference.render(left.data(), right.data(), 1024, {});
            ASSERT_EQ(std::vector<float>(block.left(), block.left() + 1024), left) << b;
            ASSERT_EQ(std::vector<float>(block.right(), block.right() + 1024), right) << b;
        }
    }
}

// Qtractor's first block carries a transport with nothing set, and its transport does not roll
// while a track is only monitored: under Follow host no click begins.
TEST(Transport, StoppedOrEmptyTransportBeginsNoClick) {
    Host host;
    Plugin plugin(host);
    plugin.start(kRate, 1024, 2048);
    StereoBlock block(1024);
    clap_event_transport_t empty{};
    const clap_event_transport_t stopped = transportAt(false, 0.0, 0.0, 120.0);
    std::vector<float> left;
    for (int b = 0; b < 100; ++b) {
        ASSERT_EQ(plugin.process(block, 1024, nullptr, b == 0 ? &empty : &stopped),
                  CLAP_PROCESS_CONTINUE);
        left.insert(left.end(), block.left(), block.left() + 1024);
    }
    EXPECT_TRUE(onsetsOf(left).empty());
}

}  // namespace
