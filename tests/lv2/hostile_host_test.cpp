// What a careless host may do: control values outside the ranges, infinite or not a number;
// ports left unconnected; sample rates no host runs at; a run before any activation. The output
// stays finite within -1..1, and is the engine's at the values brought into range.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "lv2_harness/lv2_host.h"
#include "reliability/sample_checks.h"
#include "test_support/case_name.h"
#include "tests/lv2/render_cases.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

using tw3::reliability::firstBadSample;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The smallest positive float. It is above 0, so it tells a true comparison with 0 from one that
// rounds tiny values away.
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr uint32_t kBlock = 1024;
// 96 blocks of 1024 frames are 98304 frames, or 2.048 seconds.
constexpr int kBlocks = 96;  // two seconds at 48 kHz: every count's bar has begun

// The arguments are tempo, count, tuple, triplet and flavor, the order the control values take
// below.
const ClockSettings kDefaults = settings(120, 4, 4.0, false, 0.5);

// Renders `blocks` blocks at `ports` on a fresh activation and the engine at `expected` beside it.
void renderBoth(Rig& rig, ReferenceClock& reference, const ClockSettings& expected, int blocks,
                StereoSamples& played, StereoSamples& engine) {
    // The same seed is set again before each of the two resets, so the plug-in's clock and the
    // reference start from the same random state. With one seeding, the second reset would draw on
    // from where the first left off.
    seedResets(21);
    rig.activate();
    seedResets(21);
    reference.reset();
    for (int block = 0; block < blocks; ++block) {
        // Both sides render blocks of the same length, so the two recordings stay aligned frame by
        // frame.
        rig.run(kBlock);
        played.append(rig.left(), rig.right(), kBlock);
        reference.render(expected, kBlock, engine);
    }
}

class Lv2HostileControls : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Lv2HostileControls, PlayTheEngineAtTheValuesBroughtIntoRange) {
    Rig rig(48000.0, kBlock);
    ReferenceClock reference(48000.0);
    // Set before activation, so the first block already plays with the hostile values.
    rig.setControls(GetParam().ports);
    StereoSamples played, engine;
    renderBoth(rig, reference, GetParam().expected, kBlocks, played, engine);
    // The finite and range check stands on its own because the comparison below would also pass if
    // plug-in and engine were wrong alike.
    EXPECT_FALSE(firstBadSample(played.left.data(), played.left.size()));
    EXPECT_FALSE(firstBadSample(played.right.data(), played.right.size()));
    EXPECT_TRUE(sameSamples(played, engine));
}

// Each case pairs raw port values with the settings they must come to. In JustOutsideTheRanges,
// 39.9 rises to 40, 32.5 falls to 32, 16.01 to 16, negative zero leaves the triplet off because it
// is not above 0, and 1.0001 falls to 1. A tempo of 240.9 comes out as 240. In SubnormalValues the
// tuple and the flavor keep the tiny value unchanged, and the triplet turns on.
INSTANTIATE_TEST_SUITE_P(
    Values, Lv2HostileControls,
    ::testing::Values(
        // Not a number counts as the default; the triplet is on only above 0.
        SettingsCase{"NotANumberEverywhere", {kNaN, kNaN, kNaN, kNaN, kNaN}, kDefaults},
        SettingsCase{
            "InfinitiesAbove", {kInf, kInf, kInf, kInf, kInf}, settings(240, 32, 16.0, true, 1.0)},
        SettingsCase{"InfinitiesBelow",
                     {-kInf, -kInf, -kInf, -kInf, -kInf},
                     settings(40, 0, 0.0, false, 0.0)},
        SettingsCase{
            "HugeValues", {1e30f, 3e38f, 1e30f, 1e30f, 1e30f}, settings(240, 32, 16.0, true, 1.0)},
        SettingsCase{"HugeNegativeValues",
                     {-1e30f, -3e38f, -1e30f, -1e30f, -1e30f},
                     settings(40, 0, 0.0, false, 0.0)},
        SettingsCase{"JustOutsideTheRanges",
                     {39.9f, 32.5f, 16.01f, -0.0f, 1.0001f},
                     settings(40, 32, 16.0, false, 1.0)},
        SettingsCase{"AboveTheTopsOfIntegerControls",
                     {240.9f, 32.99f, 4.0f, 2.0f, 0.5f},
                     settings(240, 32, 4.0, true, 0.5)},
        SettingsCase{"SubnormalValues",
                     {kTiny, kTiny, kTiny, kTiny, kTiny},
                     settings(40, 0, double{kTiny}, true, double{kTiny})}),
    test::CaseNames());

TEST(Lv2HostileHost, AnUnconnectedControlPlaysItsDefault) {
    Rig rig(48000.0, kBlock);
    ReferenceClock reference(48000.0);
    rig.setControls({150.0f, 9.0f, 8.0f, 1.0f, 0.9f});
    // Disconnecting after the values are set shows that they are not remembered: the expected
    // tempo is 120 and not 150, the flavor 0.5 and not 0.9, while the other three controls keep
    // their values.
    rig.instance().connect(ports().controls[indexOf(ParameterId::tempo)], nullptr);
    rig.instance().connect(ports().controls[indexOf(ParameterId::flavor)], nullptr);
    StereoSamples played, engine;
    renderBoth(rig, reference, settings(120, 9, 8.0, true, 0.5), 20, played, engine);
    EXPECT_TRUE(sameSamples(played, engine));
}

// A mono host may leave one output unconnected: the other still gets its channel, in blocks
// larger and smaller than the plug-in renders the missing one in.
TEST(Lv2HostileHost, OneUnconnectedOutputLeavesTheOtherChannelExact) {
    // Run once for each side, with a fresh rig and reference, so neither run inherits the other's
    // clock.
    for (const bool leftConnected : {true, false}) {
        Rig rig(48000.0, 4096);
        ReferenceClock reference(48000.0);
        rig.instance().connect(leftConnected ? ports().outputRight : ports().outputLeft, nullptr);
        seedResets(31);
        rig.activate();
        seedResets(31);
        reference.reset();
        std::vector<float> played, expected;
        StereoSamples engine;
        // The sizes run from a single frame to the rig's full 4096 and mix odd and even lengths,
        // so the clock also has to carry over correctly between unequal blocks.
        for (const uint32_t frames : {4096u, 1u, 257u, 1000u, 4096u, 3u}) {
            rig.run(frames);
            const float* channel = leftConnected ? rig.left() : rig.right();
            played.insert(played.end(), channel, channel + frames);
            // The reference renders both channels, and the one matching the connected output is
            // compared.
            reference.render(kDefaults, frames, engine);
        }
        EXPECT_EQ(played, leftConnected ? engine.left : engine.right) << leftConnected;
    }
}

TEST(Lv2HostileHost, WithEveryPortUnconnectedTheClockKeepsTime) {
    Rig rig(48000.0, kBlock);
    ReferenceClock reference(48000.0);
    seedResets(41);
    rig.activate();
    seedResets(41);
    reference.reset();
    // Done after activation, so the ports vanish from a clock that is already set up. The controls
    // go too, which is why the reference plays the defaults.
    for (uint32_t port = 0; port < lilv_plugin_get_num_ports(plugin()); ++port)
        rig.instance().connect(port, nullptr);
    StereoSamples ignored, played, engine;
    for (int block = 0; block < 30; ++block) {
        rig.run(kBlock);
        // The samples are thrown away, but the rendering has to happen: it moves the reference
        // clock on by the same 30720 frames the plug-in ran unheard.
        reference.render(kDefaults, kBlock, ignored);
    }
    // Reconnected, it plays on from where the clock stands.
    std::vector<float> left(kBlock), right(kBlock);
    // Only the outputs come back. The controls remain unconnected, so the defaults still hold in
    // the second half.
    rig.instance().connect(ports().outputLeft, left.data());
    rig.instance().connect(ports().outputRight, right.data());
    for (int block = 0; block < 30; ++block) {
        rig.run(kBlock);
        played.append(left.data(), right.data(), kBlock);
        reference.render(kDefaults, kBlock, engine);
    }
    EXPECT_TRUE(sameSamples(played, engine));
}

struct RateCase {
    std::string name;
    double hostRate;
    // The rate at which the engine must be run to match what the plug-in plays at hostRate.
    double playedRate;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class Lv2HostileRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(Lv2HostileRate, PlaysAtTheNearestStableRate) {
    Rig rig(GetParam().hostRate, kBlock);
    // The reference gets the expected rate directly, so a match shows which rate the plug-in
    // settled on.
    ReferenceClock reference(GetParam().playedRate);
    StereoSamples played, engine;
    renderBoth(rig, reference, kDefaults, 40, played, engine);
    EXPECT_FALSE(firstBadSample(played.left.data(), played.left.size()));
    EXPECT_TRUE(sameSamples(played, engine));
}

// The stable range runs from 1000 to 1e7: zero and negative rates rise to its bottom, infinity and
// 1e12 drop to its top. Not a number has no nearest rate and is played at 44100.
INSTANTIATE_TEST_SUITE_P(
    Rates, Lv2HostileRate,
    ::testing::Values(RateCase{"Zero", 0.0, 1000.0}, RateCase{"Negative", -44100.0, 1000.0},
                      RateCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 44100.0},
                      RateCase{"Infinite", std::numeric_limits<double>::infinity(), 1e7},
                      RateCase{"TooHigh", 1e12, 1e7}),
    test::CaseNames());

// Hosts must activate before running; one that does not still hears the clock as instantiated.
TEST(Lv2HostileHost, RunWithoutActivationPlaysTheClockResetAtInstantiation) {
    // The seed comes before the rig is built because here the reset under test happens during
    // instantiation. The reference is likewise seeded just before its own construction, and
    // neither side is reset again.
    seedResets(51);
    Rig rig(44100.0, kBlock);
    seedResets(51);
    ReferenceClock reference(44100.0);
    StereoSamples played, engine;
    for (int block = 0; block < 50; ++block) {
        rig.run(kBlock);
        played.append(rig.left(), rig.right(), kBlock);
        reference.render(kDefaults, kBlock, engine);
    }
    EXPECT_TRUE(sameSamples(played, engine));
}

TEST(Lv2HostileHost, TwoInstancesKeepTheirOwnClocks) {
    // The two differ in rate, controls and seed, so state shared between them would spoil at least
    // one of the comparisons.
    Rig a(44100.0, 512), b(96000.0, 512);
    ReferenceClock ra(44100.0), rb(96000.0);
    b.setControls({200.0f, 11.0f, 8.0f, 1.0f, 1.0f});
    // Each plug-in is seeded and activated next to its own reference, a pair at a time, since a
    // reset in between would use up the seeded state.
    seedResets(61);
    a.activate();
    seedResets(61);
    ra.reset();
    seedResets(62);
    b.activate();
    seedResets(62);
    rb.reset();
    StereoSamples pa, pb, ea, eb;
    for (int block = 0; block < 200; ++block) {
        // The instances take turns block by block, so either could disturb the other throughout
        // the 102400 frames.
        a.run(512);
        b.run(512);
        pa.append(a.left(), a.right(), 512);
        pb.append(b.left(), b.right(), 512);
        ra.render(kDefaults, 512, ea);
        rb.render(settings(200, 11, 8.0, true, 1.0), 512, eb);
    }
    EXPECT_TRUE(sameSamples(pa, ea));
    EXPECT_TRUE(sameSamples(pb, eb));
}

}  // namespace
}  // namespace tw3::lv2test
