// Opening, initialising, resetting and bypassing: when the engine starts afresh and when not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "au/registration.h"
#include "case_printing.h"
#include "session.h"

namespace {

// A bare HostedUnit stands in for a Session here, so nothing in the test calls Initialize. The
// table is indexed by parameter ID, so its order must follow IDs 0 to 4.
TEST(Lifecycle, FreshUnitReportsDefaultsBeforeInitialisation) {
    HostedUnit unit;
    const Float32 defaults[] = {120.0f, 4.0f, 4.0f, 0.0f, 0.5f};
    for (AudioUnitParameterID id = 0; id < 5; ++id) {
        EXPECT_EQ(unit.Parameter(id), defaults[id]) << "parameter " << id;
    }
}

struct ChannelCase {
    const char* name;
    UInt32 inputChannels;
    UInt32 outputChannels;
};

class InitialiseRefusesChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(InitialiseRefusesChannels, WithFormatNotSupportedAndWithoutReset) {
    // The second argument leaves the unit uninitialised, so the test can set the channel counts
    // first and make the Initialize call itself.
    Session s(1, false);
    // Both channel counts are accepted when set; the refusal comes only when Initialize looks at
    // the pair.
    ASSERT_EQ(s.unit.SetChannels(kAudioUnitScope_Input, GetParam().inputChannels), noErr);
    ASSERT_EQ(s.unit.SetChannels(kAudioUnitScope_Output, GetParam().outputChannels), noErr);
    // Seeding just before the call and drawing just after it makes hidden std::rand calls visible.
    // With none in between, the next value is the first one after seed 77; two draws would make it
    // the third.
    std::srand(77);
    EXPECT_EQ(s.unit.Initialize(), kAudioUnitErr_FormatNotSupported);
    const int next = std::rand();
    EXPECT_EQ(next, DrawAfterSeed(77, 0)) << "a refused initialise drew dither seeds";
    // The buffers have the configured channel count, so the expected error is about the missing
    // initialisation and not about the buffer layout.
    HostBuffers out(GetParam().outputChannels, 64);
    EXPECT_EQ(s.unit.RenderAt(0, 64, out), kAudioUnitErr_Uninitialized);
    EXPECT_EQ(s.unit.Parameter(0), 120.0f) << "the unit stays usable";
}

INSTANTIATE_TEST_SUITE_P(Configurations, InitialiseRefusesChannels,
                         ::testing::Values(ChannelCase{"MonoInput", 1, 2},
                                           ChannelCase{"MonoOutput", 2, 1},
                                           ChannelCase{"MonoBoth", 1, 1},
                                           ChannelCase{"SixOut", 2, 6}),
                         tw3::test::CaseNames());

TEST(Lifecycle, StereoAfterARefusalInitialises) {
    Session s(1, false);
    ASSERT_EQ(s.unit.SetChannels(kAudioUnitScope_Output, 1), noErr);
    ASSERT_EQ(s.unit.Initialize(), kAudioUnitErr_FormatNotSupported);
    // Only the output count changes between the refusal and the success, which shows that the
    // earlier refusal does not stick.
    ASSERT_EQ(s.unit.SetChannels(kAudioUnitScope_Output, 2), noErr);
    s.Initialise(5);
    EXPECT_TRUE(SameSamples(s.Render(256), s.Expected(DefaultSettings(), 1, 256)));
}

// Requests made between two renders of an initialised unit, and whether the engine starts
// afresh (with newly drawn seeds) because of them.
struct BetweenRenders {
    const char* name;
    std::function<void(HostedUnit&)> request;
    // True means exactly two std::rand draws and a restarted stream; false means no draws and a
    // stream that runs on unbroken.
    bool resets;
};

class RequestBetweenRenders : public ::testing::TestWithParam<BetweenRenders> {};

// Each request is judged twice: by how many seeds it drew, and by comparing all 1000 samples (300
// before, 700 after) with a reference that is reset only when the case says so.
TEST_P(RequestBetweenRenders, ResetsExactlyWhenItShould) {
    Session s(11);
    StereoSamples actual = s.Render(300);
    StereoSamples expected = s.Expected(DefaultSettings(), 1, 300);

    std::srand(23);
    GetParam().request(s.unit);
    const int next = std::rand();
    EXPECT_EQ(next, DrawAfterSeed(23, GetParam().resets ? 2 : 0))
        << (GetParam().resets ? "no" : "unexpected") << " seeds drawn";
    if (GetParam().resets) {
        // In a resetting case the unit took the first two values after seed 23 and the probe took
        // the third. Seeding again gives the reference the same first two; without it the noise
        // would differ.
        std::srand(23);
        s.reference.Reset();
    }
    const StereoSamples after = s.Render(700);
    actual.append(after.left.data(), after.right.data(), 700);
    const StereoSamples more = s.Expected(DefaultSettings(), 1, 700);
    expected.append(more.left.data(), more.right.data(), 700);
    EXPECT_TRUE(SameSamples(actual, expected));
}

// Each request checks its own status, so a call that fails cannot pass as one that merely caused
// no reset.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBetweenRenders,
    ::testing::Values(
        BetweenRenders{"SecondInitialise", [](HostedUnit& u) { EXPECT_EQ(u.Initialize(), noErr); },
                       false},
        BetweenRenders{"BypassOffWhileOff",
                       [](HostedUnit& u) { EXPECT_EQ(u.SetBypass(false), noErr); }, false},
        BetweenRenders{"SameMaxFrames",
                       [](HostedUnit& u) {
                           // 1156 is the limit already in force, so setting it again changes
                           // nothing and the stream must continue.
                           EXPECT_EQ(
                               u.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 1156),
                               noErr);
                       },
                       false},
        BetweenRenders{"ParameterChangeToSameValue",
                       [](HostedUnit& u) { EXPECT_EQ(u.SetParameter(0, 0, 0, 120.0f), noErr); },
                       false},
        BetweenRenders{"HostResetGlobal", [](HostedUnit& u) { EXPECT_EQ(u.Reset(0, 0), noErr); },
                       true},
        BetweenRenders{"HostResetOutputScope",
                       [](HostedUnit& u) { EXPECT_EQ(u.Reset(kAudioUnitScope_Output, 0), noErr); },
                       true},
        BetweenRenders{"BypassOnThenOff",
                       [](HostedUnit& u) {
                           // Switching bypass on draws nothing by itself, as
                           // SwitchingBypassOnDrawsNoSeeds checks, so the two draws expected here
                           // come from switching it off.
                           EXPECT_EQ(u.SetBypass(true), noErr);
                           EXPECT_EQ(u.SetBypass(false), noErr);
                       },
                       true},
        BetweenRenders{"UninitialiseAndInitialise",
                       [](HostedUnit& u) {
                           // The pair together draws two seeds, which is one fresh start and not
                           // one for each call.
                           EXPECT_EQ(u.Uninitialize(), noErr);
                           EXPECT_EQ(u.Initialize(), noErr);
                       },
                       true}),
    tw3::test::CaseNames());

TEST(Lifecycle, SwitchingBypassOnDrawsNoSeeds) {
    Session s(3);
    s.Render(128);
    std::srand(41);
    ASSERT_EQ(s.unit.SetBypass(true), noErr);
    const int next = std::rand();
    EXPECT_EQ(next, DrawAfterSeed(41, 0));
    // Starting from 0 means the 1 read back must have been written by Get.
    UInt32 bypass = 0;
    ASSERT_EQ(s.unit.Get(kAudioUnitProperty_BypassEffect, 0, 0, bypass), noErr);
    EXPECT_EQ(bypass, 1u);
}

TEST(Lifecycle, BypassOffOnAnUninitialisedUnitDoesNotReset) {
    HostedUnit unit;
    ASSERT_EQ(unit.SetBypass(true), noErr);
    // Seeded after bypass goes on, so only the switch to off is measured. The same switch on an
    // initialised unit draws two seeds.
    std::srand(43);
    ASSERT_EQ(unit.SetBypass(false), noErr);
    const int next = std::rand();
    EXPECT_EQ(next, DrawAfterSeed(43, 0));
}

TEST(Lifecycle, EveryHostResetDrawsNewSeeds) {
    Session s(9);
    // One seed covers both resets: the first takes values one and two, the second values three and
    // four. Rendering must draw nothing in between, or the second pair would shift.
    std::srand(50);
    ASSERT_EQ(s.unit.Reset(0, 0), noErr);
    const StereoSamples first = s.Render(200);
    ASSERT_EQ(s.unit.Reset(0, 0), noErr);
    const StereoSamples second = s.Render(200);

    // The reference runs after the unit has finished because both draw from the one std::rand
    // state; interleaving them would make each take the other's seeds.
    ReferenceClock reference;
    StereoSamples expectedFirst, expectedSecond;
    std::srand(50);
    reference.Reset();
    reference.Render(DefaultSettings(), kDefaultRate, 200, expectedFirst);
    reference.Reset();
    reference.Render(DefaultSettings(), kDefaultRate, 200, expectedSecond);
    EXPECT_TRUE(SameSamples(first, expectedFirst));
    EXPECT_TRUE(SameSamples(second, expectedSecond));
    // The click restarts identically; only the noise, which carries the new seeds, differs.
    EXPECT_NE(first.left, second.left);
    EXPECT_NE(first.right, second.right);
}

TEST(Lifecycle, CloseAfterInitialiseAndReopen) {
    // There is no Uninitialize call: each round ends with the unit going out of scope while
    // initialised, and the next round must still open, initialise and render.
    for (int round = 0; round < 3; ++round) {
        HostedUnit unit;
        InputSource input;
        ASSERT_EQ(unit.ConnectInput(input), noErr);
        ASSERT_EQ(unit.Initialize(), noErr);
        HostBuffers out(2, 32);
        EXPECT_EQ(unit.RenderAt(0, 32, out), noErr);
    }
}

}  // namespace
