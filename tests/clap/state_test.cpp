// The state a host saves: exactly the VST 3 front end's bytes (the built VST 3 module is opened
// beside the plug-in to compare) for the same values, each loading the other's; states of every
// length a project may hold; streams that move the bytes in pieces; and streams that end early,
// fail or lie, which change nothing and report false.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "engine/saved_state.h"
#include "test_support/case_name.h"
#include "test_support/float_bytes.h"
#include "vst3_harness/vst3_host.h"

namespace {

using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::MemoryStream;
using tw3::claphost::Plugin;
using tw3::claphost::ReferenceClock;
using tw3::claphost::StreamBehaviour;
using Bytes = std::vector<unsigned char>;
using tw3::test::littleEndianFloats;

Bytes vst3State(tw3::vst3host::Plugin& vst3) {
    tw3::vst3host::MemoryStream stream;
    if (vst3.component->getState(&stream) != Steinberg::kResultOk) return {};
    return stream.bytes();
}

void setAll(Plugin& plugin, const std::vector<double>& plain) {
    EventList events;
    for (clap_id id = 0; id < plain.size(); ++id) events.addValue(0, id, plain[id]);
    plugin.flush(events);
}

TEST(State, NewInstanceSavesTheVst3sInitialState) {
    Host host;
    Plugin plugin(host);
    tw3::vst3host::Plugin vst3;
    ASSERT_TRUE(vst3.valid());
    Bytes expected(tw3::kSavedStateSize);
    tw3::writeSavedState(tw3::initialSavedState(), expected.data());
    EXPECT_EQ(plugin.state(), expected);
    EXPECT_EQ(vst3State(vst3), expected);
}

// Both formats given the same values save the same bytes, and each loads the other's.
TEST(State, SameValuesSaveTheVst3sBytesAndEachLoadsTheOthers) {
    const std::vector<std::vector<double>> settings = {
        {120, 4, 4, 1, 0.25, 0, 0},        {40, 0, 0, 0, 0, 1, 1},    {240, 32, 16, 1, 1, 0, 1},
        {93, 17, 8, 0, 0.123456789, 1, 0}, {200, 6, 3, 1, 0.7, 0, 0},
    };
    for (const std::vector<double>& plain : settings) {
        Host host;
        Plugin plugin(host);
        setAll(plugin, plain);
        tw3::vst3host::Plugin vst3;
        for (clap_id id = 0; id < plain.size(); ++id) {
            vst3.controller->setParamNormalized(
                id, static_cast<double>(ReferenceClock::heldOf(id, plain[id])));
        }
        const Bytes saved = plugin.state();
        ASSERT_EQ(saved, vst3State(vst3)) << "Tempo " << plain[0];

        Host otherHost;
        Plugin other(otherHost);
        ASSERT_TRUE(other.load(saved));
        for (clap_id id = 0; id < plain.size(); ++id) {
            EXPECT_EQ(other.value(id),
                      ReferenceClock::plainOf(id, ReferenceClock::heldOf(id, plain[id])))
                << id;
        }
        tw3::vst3host::Plugin otherVst3;
        tw3::vst3host::MemoryStream stream(saved);
        ASSERT_EQ(otherVst3.component->setState(&stream), Steinberg::kResultOk);
        EXPECT_EQ(vst3State(otherVst3), saved);
    }
}

// A VST 3 project's values off the CLAP steps (any normalised value) come back byte for byte, and
// the host is shown what they play.
TEST(State, ValuesOffTheStepsComeBackAsTheyWere) {
    const Bytes state =
        littleEndianFloats({0.40052f, 0.13641f, 0.26486f, 0.3f, 0.999999f, 1.0f, 0.0f});
    Host host;
    Plugin plugin(host);
    ASSERT_TRUE(plugin.load(state));
    EXPECT_EQ(plugin.state(), state);
    EXPECT_EQ(plugin.value(0), 120.0);
    EXPECT_EQ(plugin.value(3), 1.0) << "the engine plays the shuffle from about 0.2513";
    EXPECT_EQ(plugin.value(4), static_cast<double>(0.999999f));
}

// Every project saved before the switches holds the 20-byte chunk: it loads with Follow host off.
TEST(State, TwentyByteChunkLoadsWithFollowHostOff) {
    Host host;
    Plugin plugin(host);
    const Bytes chunk = littleEndianFloats({0.5f, 0.5f, 0.5f, 0.0f, 0.25f});
    ASSERT_EQ(plugin.value(5), 1.0);
    ASSERT_TRUE(plugin.load(chunk));
    EXPECT_EQ(plugin.value(5), 0.0);
    EXPECT_EQ(plugin.value(6), 0.0);
    EXPECT_EQ(plugin.value(4), 0.25);
    Bytes expected = chunk;
    const Bytes switches = littleEndianFloats({0.0f, 0.0f});
    expected.insert(expected.end(), switches.begin(), switches.end());
    EXPECT_EQ(plugin.state(), expected);
}

// A later version's longer state: its first 28 bytes are this one's, the rest is left unread.
TEST(State, LongerStateLoadsItsFirstTwentyEightBytes) {
    Host host;
    Plugin plugin(host);
    Bytes longer = littleEndianFloats({0.1f, 0.2f, 0.3f, 0.0f, 0.5f, 0.0f, 1.0f});
    const Bytes state = longer;
    longer.insert(longer.end(), 12, 0xEE);
    ASSERT_TRUE(plugin.load(longer));
    EXPECT_EQ(plugin.state(), state);
}

TEST(State, MovedInPiecesIsReadAndWrittenWhole) {
    const Bytes state = littleEndianFloats({0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f, 0.0f});
    Host host;
    Plugin plugin(host);
    MemoryStream reading(state, {.bytesPerCall = 3});
    ASSERT_TRUE(plugin.saved->load(plugin.plugin(), reading.input()));
    EXPECT_EQ(reading.calls(), 10);
    MemoryStream writing({}, {.bytesPerCall = 5});
    ASSERT_TRUE(plugin.saved->save(plugin.plugin(), writing.output()));
    EXPECT_EQ(writing.bytes(), state);
    EXPECT_EQ(writing.calls(), 6);

    // The old chunk in pieces: read to its end.
    MemoryStream chunk(Bytes(state.begin(), state.begin() + 20), {.bytesPerCall = 3});
    ASSERT_TRUE(plugin.saved->load(plugin.plugin(), chunk.input()));
    EXPECT_EQ(chunk.calls(), 8);
}

struct HostileLoad {
    std::string name;
    Bytes content;
    StreamBehaviour behaviour;
};

void PrintTo(const HostileLoad& c, std::ostream* os) { *os << c.name; }

class HostileStateLoad : public ::testing::TestWithParam<HostileLoad> {};

TEST_P(HostileStateLoad, ChangesNothingAndReportsFalse) {
    Host host;
    Plugin plugin(host);
    setAll(plugin, {150, 9, 6, 1, 0.75, 0, 1});
    const Bytes before = plugin.state();
    EXPECT_FALSE(plugin.load(GetParam().content, GetParam().behaviour));
    EXPECT_EQ(plugin.state(), before);
    EXPECT_EQ(plugin.value(0), 150.0);
}

const Bytes kGoodState = littleEndianFloats({0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 1.0f, 0.0f});

INSTANTIATE_TEST_SUITE_P(
    Clap, HostileStateLoad,
    ::testing::Values(
        HostileLoad{"Empty", {}, {}}, HostileLoad{"OneByte", {0x3F}, {}},
        HostileLoad{"NineteenBytes", Bytes(kGoodState.begin(), kGoodState.begin() + 19), {}},
        HostileLoad{"NineteenBytesInPieces",
                    Bytes(kGoodState.begin(), kGoodState.begin() + 19),
                    {.bytesPerCall = 4}},
        HostileLoad{"FailingReads", kGoodState, {.failAfter = 0}},
        HostileLoad{"FailingAfterEightBytes", kGoodState, {.bytesPerCall = 4, .failAfter = 8}},
        HostileLoad{"FailingAfterTheChunk", kGoodState, {.failAfter = 20}},
        HostileLoad{"OverstatedReads", kGoodState, {.overstate = true}},
        HostileLoad{"OverstatedReadsInPieces", kGoodState, {.bytesPerCall = 5, .overstate = true}}),
    tw3::test::CaseNames());

struct HostileSave {
    std::string name;
    StreamBehaviour behaviour;
};

void PrintTo(const HostileSave& c, std::ostream* os) { *os << c.name; }

class HostileStateSave : public ::testing::TestWithParam<HostileSave> {};

// A stream that fails, takes nothing or claims more than it was given has not saved the state
// (Qtractor counts a true save of no bytes as a failure).
TEST_P(HostileStateSave, ReportsFalse) {
    Host host;
    Plugin plugin(host);
    MemoryStream stream({}, GetParam().behaviour);
    EXPECT_FALSE(plugin.saved->save(plugin.plugin(), stream.output()));
    EXPECT_LE(stream.calls(), 28) << "the save kept writing into a stream that took nothing";
}

INSTANTIATE_TEST_SUITE_P(Clap, HostileStateSave,
                         ::testing::Values(HostileSave{"Failing", {.failAfter = 0}},
                                           HostileSave{"FailingAfterTenBytes",
                                                       {.bytesPerCall = 4, .failAfter = 10}},
                                           HostileSave{"TakingNothing", {.stall = true}},
                                           HostileSave{"Overstating", {.overstate = true}}),
                         tw3::test::CaseNames());

TEST(State, NoStreamOrNoStreamFunctionIsRefused) {
    Host host;
    Plugin plugin(host);
    const clap_plugin_t* p = plugin.plugin();
    EXPECT_FALSE(plugin.saved->load(p, nullptr));
    EXPECT_FALSE(plugin.saved->save(p, nullptr));
    const clap_istream_t noRead{nullptr, nullptr};
    const clap_ostream_t noWrite{nullptr, nullptr};
    EXPECT_FALSE(plugin.saved->load(p, &noRead));
    EXPECT_FALSE(plugin.saved->save(p, &noWrite));
}

// A saved value that is not a number comes back as saved, as from the VST 3, while the host is
// shown, and the engine plays, the starting value.
TEST(State, NotANumberIsKeptButNeverShown) {
    Host host;
    Plugin plugin(host);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Bytes state = littleEndianFloats({nan, 0.5f, 0.5f, 0.5f, nan, 1.0f, 0.0f});
    ASSERT_TRUE(plugin.load(state));
    EXPECT_EQ(plugin.state(), state);
    EXPECT_EQ(plugin.value(0), 80.0);
    EXPECT_EQ(plugin.value(4), 0.5);
}

}  // namespace
