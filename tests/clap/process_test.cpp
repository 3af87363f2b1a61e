// The click the plug-in plays: blocks of 1 to 4096 frames with parameter events at any frame of a
// block, bit for bit against the engine split at the same frames; Bypass, which hands the input
// through bit for bit and starts the click afresh when it ends; events a host should not send;
// blocks without outputs; and finite output within -1..1 whatever a host sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "test_support/case_name.h"
#include "test_support/walk.h"

namespace {

using tw3::claphost::Change;
using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::Plugin;
using tw3::claphost::ReferenceClock;
using tw3::claphost::StereoBlock;
using tw3::test::Walk;

constexpr double kRate = 44100.0;

// A plain value a host may send for a parameter: mostly within its range, now and then off its
// steps or outside it.
double plainFor(Walk& walk, clap_id id) {
    static constexpr double kTop[] = {240, 32, 16, 1, 1, 1, 1};
    static constexpr double kBottom[] = {40, 0, 0, 0, 0, 0, 0};
    if (walk.below(10) == 0) return walk.below(2) == 0 ? -7.5 : 1000.25;
    const double span = kTop[id] - kBottom[id];
    if (id == 4) return walk.below(10001) / 10000.0;
    return kBottom[id] + std::floor(walk.below(1000) / 1000.0 * (span + 1.0)) +
           (walk.below(4) == 0 ? 0.5 : 0.0);
}

// Some blocks change nothing; others change a few parameters at frames anywhere in the block, its
// first and last frame included, now and then twice at one frame or at its end. Bypass is
// switched now and then, so that blocks pass the input through, in part or whole.
std::vector<Change> changesFor(Walk& walk, uint32_t frames) {
    std::vector<Change> changes;
    if (walk.below(3) == 0) return changes;
    const uint32_t count = 1 + walk.below(6);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        switch (walk.below(5)) {
            case 0: offset = 0; break;
            case 1: offset = frames - 1; break;
            case 2: offset = frames; break;
            default: offset = walk.below(frames);
        }
        const auto id = static_cast<clap_id>(walk.below(8) == 0 ? 6 : walk.below(6));
        changes.push_back({offset, id, plainFor(walk, id)});
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.offset < b.offset; });
    return changes;
}

struct BlockCase {
    std::string name;
    uint32_t frames;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class SampleAccurate : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SampleAccurate, PlaysTheEngineBitForBit) {
    const uint32_t frames = GetParam().frames;
    Host host;
    Plugin plugin(host);
    std::srand(1234);
    plugin.start(kRate, 1, frames);
    std::srand(1234);
    ReferenceClock reference(kRate);

    StereoBlock block(frames);
    EventList events;
    std::vector<float> left(frames), right(frames);
    Walk walk(frames * 2654435761u + 1u);
    // About three seconds, at least eight blocks.
    const uint32_t blocks = std::max<uint32_t>(8, 3 * 44100 / frames);
    for (uint32_t b = 0; b < blocks; ++b) {
        const std::vector<Change> changes = changesFor(walk, frames);
        events.clear();
        for (const Change& c : changes) ASSERT_TRUE(events.addValue(c.offset, c.id, c.value));
        ASSERT_EQ(plugin.process(block, frames, &events), CLAP_PROCESS_CONTINUE);
        reference.render(left.data(), right.data(), frames, changes, block.inputLeft(),
                         block.inputRight());
        for (uint32_t i = 0; i < frames; ++i) {
            if (block.left()[i] != left[i] || block.right()[i] != right[i]) {
                FAIL() << "block " << b << ", frame " << i << ": plug-in " << block.left()[i]
                       << " / " << block.right()[i] << ", engine " << left[i] << " / " << right[i];
            }
        }
        ASSERT_EQ(block.outputPort().constant_mask, 0u);
    }
    // Every event reached the values the host reads as it reached the engine.
    for (clap_id id = 0; id < 7; ++id)
        EXPECT_EQ(plugin.value(id), ReferenceClock::plainOf(id, reference.values()[id])) << id;
}

std::vector<BlockCase> blockCases() {
    std::vector<BlockCase> cases;
    for (const uint32_t frames :
         {1u, 2u, 3u, 16u, 64u, 100u, 441u, 512u, 1024u, 2048u, 4095u, 4096u}) {
        cases.push_back({"Block" + std::to_string(frames), frames});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Clap, SampleAccurate, ::testing::ValuesIn(blockCases()),
                         tw3::test::CaseNames());

// Bypass hands the input through bit for bit from its frame on, the click standing still; when it
// ends, the click starts again as the activation started it.
TEST(Process, BypassHandsTheInputThroughAndRestartsTheClickAfter) {
    Host host;
    Plugin plugin(host);
    std::srand(3);
    plugin.start(kRate, 1, 1000);
    StereoBlock block(1000);
    EventList events;
    ASSERT_EQ(plugin.process(block, 1000), CLAP_PROCESS_CONTINUE);
    const std::vector<float> firstLeft(block.left(), block.left() + 1000);

    events.addValue(300, 6, 1.0);
    ASSERT_EQ(plugin.process(block, 1000, &events), CLAP_PROCESS_CONTINUE);
    for (uint32_t i = 300; i < 1000; ++i) {
        ASSERT_EQ(block.left()[i], block.inputLeft()[i]) << i;
        ASSERT_EQ(block.right()[i], block.inputRight()[i]) << i;
    }
    // In place, as hosts may run it: the input stays.
    const std::vector<float> input(block.inputLeft(), block.inputLeft() + 1000);
    clap_process_t& inPlace = block.process(1000);
    block.outputPort().data32 = block.inputPort().data32;
    ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &inPlace), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(std::vector<float>(block.inputLeft(), block.inputLeft() + 1000), input);

    events.clear();
    events.addValue(0, 6, 0.0);
    ASSERT_EQ(plugin.process(block, 1000, &events), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(std::vector<float>(block.left(), block.left() + 1000), firstLeft)
        << "the click did not start afresh";

    // Without an input port, Bypass plays silence.
    events.clear();
    events.addValue(0, 6, 1.0);
    clap_process_t& call = block.process(1000, &events);
    call.audio_inputs_count = 0;
    call.audio_inputs = nullptr;
    ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &call), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(std::all_of(block.left(), block.left() + 1000, [](float s) { return s == 0.0f; }));
}

// A host flushing parameters passes no outputs: the values change and the click does not move.
TEST(Process, BlocksWithoutOutputsOnlyChangeValues) {
    Host host;
    Plugin plugin(host);
    std::srand(9);
    plugin.start(kRate, 1, 512);
    std::srand(9);
    ReferenceClock reference(kRate);
    StereoBlock block(512);
    std::vector<float> left(512), right(512);
    EventList events;
    events.addValue(100, 0, 200.0);
    for (const int way : {0, 1, 2}) {
        clap_process_t& call = block.process(512, &events);
        if (way == 0) call.audio_outputs_count = 0;
        if (way == 1) block.outputPort().channel_count = 1;
        if (way == 2) block.outputPort().data32 = nullptr;
        block.left()[0] = 5.0f;
        ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &call), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(block.left()[0], 5.0f) << "a block without outputs wrote a sample";
        EXPECT_EQ(plugin.value(0), 200.0);
    }
    ASSERT_EQ(plugin.process(block, 512), CLAP_PROCESS_CONTINUE);
    reference.render(left.data(), right.data(), 512, {{0, 0, 200.0}});
    EXPECT_EQ(std::vector<float>(block.left(), block.left() + 512), left);
}

// Events that are not a parameter's value in the core space, or too short to be one, or for no
// parameter, change nothing; an event out of order takes effect where the block has got to, and
// one past its end at the end; a hole in the list is skipped. Channels past two are silent.
TEST(Process, EventsAHostShouldNotSendChangeNothingOrWaitTheirTurn) {
    Host host;
    Plugin plugin(host);
    std::srand(11);
    plugin.start(kRate, 1, 600);
    std::srand(11);
    ReferenceClock reference(kRate);
    StereoBlock block(600);
    EventList events;
    clap_event_param_value_t odd{};
    odd.header = {sizeof odd, 10, 1, CLAP_EVENT_PARAM_VALUE, 0};  // another space
    odd.param_id = 0;
    odd.value = 200.0;
    events.addRaw(&odd, sizeof odd);
    odd.header = {sizeof odd - 8, 20, 0, CLAP_EVENT_PARAM_VALUE, 0};  // too short for its value
    events.addRaw(&odd, sizeof odd);
    odd.header = {sizeof odd, 30, 0, CLAP_EVENT_PARAM_MOD, 0};
    events.addRaw(&odd, sizeof odd);
    odd.header = {sizeof odd, 40, 0, CLAP_EVENT_NOTE_ON, 0};
    events.addRaw(&odd, sizeof odd);
    events.addValue(50, 7, 1.0);
    events.addValue(50, CLAP_INVALID_ID, 1.0);
    events.addHole();
    events.addValue(400, 1, 3.0);
    events.addValue(200, 4, 0.9);     // out of order: from frame 400
    events.addValue(5000, 0, 100.0);  // past the end: from the next block
    std::vector<float> extra(600, 9.0f);
    std::array<float*, 3> channels = {block.left(), block.right(), extra.data()};
    clap_process_t& call = block.process(600, &events);
    block.outputPort().data32 = channels.data();
    block.outputPort().channel_count = 3;
    ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &call), CLAP_PROCESS_CONTINUE);
    std::vector<float> left(600), right(600);
    reference.render(left.data(), right.data(), 600,
                     {{400, 1, 3.0}, {400, 4, 0.9}, {600, 0, 100.0}});
    EXPECT_EQ(std::vector<float>(block.left(), block.left() + 600), left);
    EXPECT_EQ(std::vector<float>(block.right(), block.right() + 600), right);
    EXPECT_TRUE(std::all_of(extra.begin(), extra.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(plugin.value(0), 100.0);
    EXPECT_EQ(plugin.value(4), static_cast<double>(0.9f));

    // A list without its functions is no list.
    clap_input_events_t broken{nullptr, nullptr, nullptr};
    clap_process_t& next = block.process(600);
    next.in_events = &broken;
    EXPECT_EQ(plugin.plugin()->process(plugin.plugin(), &next), CLAP_PROCESS_CONTINUE);
}

struct ExtremeValue {
    std::string name;
    double value;
};

void PrintTo(const ExtremeValue& c, std::ostream* os) { *os << c.name; }

class AnyHostValue : public ::testing::TestWithParam<ExtremeValue> {};

// Any value in any parameter, from events in the block and from flushes, at any sample rate an
// activation may name: every sample finite within -1..1 (Bypass left off: the input is the
// host's).
TEST_P(AnyHostValue, KeepsTheOutputFiniteWithinOne) {
    const double value = GetParam().value;
    for (const double rate : {0.0, 8000.0, 44100.0, 768000.0, 1e12}) {
        Host host;
        Plugin plugin(host);
        plugin.start(rate, 1, 256);
        StereoBlock block(256);
        EventList events;
        for (uint32_t b = 0; b < 64; ++b) {
            events.clear();
            const auto id = static_cast<clap_id>(b % 6);
            events.addValue(b % 256, id, value);
            events.addValue(0, (id + 2) % 6, static_cast<double>(b % 7) * 40.0);
            EventList flushed;
            flushed.addValue(0, (id + 1) % 6, value);
            plugin.flush(flushed);
            ASSERT_EQ(plugin.process(block, 256, &events), CLAP_PROCESS_CONTINUE);
            for (uint32_t i = 0; i < 256; ++i) {
                const float l = block.left()[i], r = block.right()[i];
                ASSERT_TRUE(std::isfinite(l) && std::fabs(l) <= 1.0f && std::isfinite(r) &&
                            std::fabs(r) <= 1.0f)
                    << rate << " Hz, block " << b << ", frame " << i << ": " << l << " / " << r;
            }
        }
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Clap, AnyHostValue,
    ::testing::Values(ExtremeValue{"Zero", 0.0}, ExtremeValue{"One", 1.0},
                      ExtremeValue{"NegativeZero", -0.0},
                      ExtremeValue{"NotANumber", std::numeric_limits<double>::quiet_NaN()},
                      ExtremeValue{"SignallingNotANumber",
                                   std::numeric_limits<double>::signaling_NaN()},
                      ExtremeValue{"Infinity", kInf}, ExtremeValue{"MinusInfinity", -kInf},
                      ExtremeValue{"Huge", 1e308}, ExtremeValue{"MinusHuge", -1e308},
                      ExtremeValue{"Subnormal", std::numeric_limits<double>::denorm_min()},
                      ExtremeValue{"TopTempo", 240.0}, ExtremeValue{"JustAbove", 240.00001}),
    tw3::test::CaseNames());

}  // namespace
