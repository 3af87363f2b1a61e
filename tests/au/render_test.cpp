// Rendering through the host's render request: what reaches the engine, and the frame the base
// puts around it (refusals, repeated times, slices, bypass, buffers, floating-point mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "case_printing.h"
#include "session.h"

namespace {

// The block must stay under the 1157 frames that the TooManyFrames case below expects a default
// session to refuse. 130 blocks of 1024 are 133120 frames, just over three seconds at 44100 Hz.
constexpr UInt32 kBlock = 1024;
constexpr UInt32 kThreeSeconds = 130;  // blocks of kBlock at 44100 Hz

// Run on the unit's output beside the comparison with the reference, since two outputs that had
// both gone to NaN or infinity would say nothing about the sound. The right channel must be at
// least as long as the left, whose size bounds the loop; empty samples count as finite.
bool AllFinite(const StereoSamples& s) {
    for (std::size_t i = 0; i < s.left.size(); ++i) {
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i])) return false;
    }
    return true;
}

// ---- what reaches the engine -----------------------------------------------------------------

struct Conversion {
    // Used as the case name, so it has to be unique within its suite and made of letters, digits
    // and underscores, as GoogleTest asks.
    const char* name;
    tw3::NaturalValues values;  // Tempo, Count, Tuple, Triplet, Flavor as the host sends them
    tw3::ClockSettings expected;
    // Left empty, the second half of the test is skipped. A value given here must sound different
    // from the expected settings within three seconds, or the case fails.
    std::optional<tw3::ClockSettings> naive;  // what a plausible wrong conversion would give
};

class ParameterConversion : public ::testing::TestWithParam<Conversion> {};

// The session's unit and its reference start from the same seed. The unit gets the host's floats
// and the reference the settings they should turn into, so equal samples show that the conversion
// is right.
TEST_P(ParameterConversion, RendersWithTheConvertedSettings) {
    const Conversion& c = GetParam();
    Session s(17);
    ASSERT_EQ(s.unit.SetParameters(c.values), noErr);
    const StereoSamples actual = s.RenderBlocks(kThreeSeconds, kBlock);
    const StereoSamples expected = s.Expected(c.expected, kThreeSeconds, kBlock);
    EXPECT_TRUE(SameSamples(actual, expected));
    EXPECT_TRUE(AllFinite(actual));
    if (c.naive) {
        // A second clock, seeded like the session, plays the wrong conversion. With equal seeds
        // any difference comes from the settings alone, which proves that the three seconds are
        // long enough for the case to notice a wrong conversion.
        ReferenceClock wrong;
        std::srand(17);
        wrong.Reset();
        StereoSamples naive;
        for (UInt32 b = 0; b < kThreeSeconds; ++b)
            wrong.Render(*c.naive, kDefaultRate, kBlock, naive);
        EXPECT_FALSE(SameSamples(naive, expected)) << "the case cannot tell the conversions apart";
    }
}

constexpr Float32 kNaN = NAN;
constexpr Float32 kInf = INFINITY;

// Tempo and Count lose their fraction (120.7 plays as 120, not 121; 4.9 as 4, not 5), Tuple keeps
// its own, and Triplet is on for values above zero, so 0.01 is on and -1 is off. Floats with no
// exact binary form are written as static_cast<double>(0.3f), because the double 0.3 is a
// different number and the comparison is on exact samples.
INSTANTIATE_TEST_SUITE_P(
    InRange, ParameterConversion,
    ::testing::Values(Conversion{"TempoTruncated",
                                 {120.7f, 4, 4, 0, 0.5f},
                                 {120, 4, 4.0, false, 0.5},
                                 tw3::ClockSettings{121, 4, 4.0, false, 0.5}},
                      Conversion{"CountTruncated",
                                 {120, 4.9f, 4, 0, 0.5f},
                                 {120, 4, 4.0, false, 0.5},
                                 tw3::ClockSettings{120, 5, 4.0, false, 0.5}},
                      Conversion{"TupleKeepsItsFraction",
                                 {120, 4, 4.5f, 0, 0.5f},
                                 {120, 4, 4.5, false, 0.5},
                                 tw3::ClockSettings{120, 4, 4.0, false, 0.5}},
                      Conversion{"TupleBelowHalf",
                                 {120, 4, 0.3f, 0, 0.5f},
                                 {120, 4, static_cast<double>(0.3f), false, 0.5},
                                 std::nullopt},
                      Conversion{"TripletSmallPositiveIsOn",
                                 {120, 4, 4, 0.01f, 0.5f},
                                 {120, 4, 4.0, true, 0.5},
                                 tw3::ClockSettings{120, 4, 4.0, false, 0.5}},
                      Conversion{"TripletOneIsOn",
                                 {120, 4, 4, 1, 0.5f},
                                 {120, 4, 4.0, true, 0.5},
                                 tw3::ClockSettings{120, 4, 4.0, false, 0.5}},
                      Conversion{"TripletNegativeIsOff",
                                 {120, 4, 4, -1, 0.5f},
                                 {120, 4, 4.0, false, 0.5},
                                 tw3::ClockSettings{120, 4, 4.0, true, 0.5}},
                      Conversion{"FlavorWidened",
                                 {97, 12, 8, 0, 0.8f},
                                 {97, 12, 8.0, false, static_cast<double>(0.8f)},
                                 std::nullopt}),
    tw3::test::CaseNames());

// Values outside the declared ranges are brought into them; NaN counts as the default.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ParameterConversion,
    ::testing::Values(
        Conversion{"TempoNaN", {kNaN, 4, 4, 0, 0.5f}, {120, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"TempoHuge", {1.0e9f, 4, 4, 0, 0.5f}, {240, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{
            "TempoJustAbove", {240.9f, 4, 4, 0, 0.5f}, {240, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{
            "TempoMinusInfinity", {-kInf, 4, 4, 0, 0.5f}, {40, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"TempoTooSlow", {20, 4, 4, 0, 0.5f}, {40, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"CountNaN", {120, kNaN, 4, 0, 0.5f}, {120, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{
            "CountAboveMap", {120, 40, 4, 0, 0.5f}, {120, 32, 4.0, false, 0.5}, std::nullopt},
        Conversion{
            "CountInfinity", {120, kInf, 4, 0, 0.5f}, {120, 32, 4.0, false, 0.5}, std::nullopt},
        Conversion{"CountNegative", {120, -7, 4, 0, 0.5f}, {120, 0, 4.0, false, 0.5}, std::nullopt},
        Conversion{"TupleNaN", {120, 4, kNaN, 0, 0.5f}, {120, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"TupleHuge", {120, 4, 99, 0, 0.5f}, {120, 4, 16.0, false, 0.5}, std::nullopt},
        Conversion{"TupleNegative", {120, 4, -3, 0, 0.5f}, {120, 4, 0.0, false, 0.5}, std::nullopt},
        Conversion{"TripletNaN", {120, 4, 4, kNaN, 0.5f}, {120, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"FlavorNaN", {120, 4, 4, 0, kNaN}, {120, 4, 4.0, false, 0.5}, std::nullopt},
        Conversion{"FlavorAboveOne", {120, 4, 4, 0, 3}, {120, 4, 4.0, false, 1.0}, std::nullopt},
        Conversion{
            "FlavorMinusInfinity", {120, 4, 4, 0, -kInf}, {120, 4, 4.0, false, 0.0}, std::nullopt},
        Conversion{"EverythingNaN",
                   {kNaN, kNaN, kNaN, kNaN, kNaN},
                   {120, 4, 4.0, false, 0.5},
                   std::nullopt}),
    tw3::test::CaseNames());

// The first rate is what the host sets, the second what the reference is run at. They differ only
// in the last pair, where a host rate of 1 Hz is played at 1000 Hz.
class RenderAtRate : public ::testing::TestWithParam<std::pair<Float64, Float64>> {};

TEST_P(RenderAtRate, UsesTheOutputBusRateWithinTheEnginesRange) {
    const auto [hostRate, engineRate] = GetParam();
    // Left uninitialised, so that the host's rate is in place before Initialise seeds and starts
    // the unit.
    Session s(2, false);
    ASSERT_EQ(s.unit.SetSampleRate(hostRate), noErr);
    s.Initialise(2);
    EXPECT_TRUE(SameSamples(s.RenderBlocks(20, kBlock),
                            s.Expected(DefaultSettings(), 20, kBlock, engineRate)));
}

INSTANTIATE_TEST_SUITE_P(Rates, RenderAtRate,
                         ::testing::Values(std::pair{22050.0, 22050.0}, std::pair{48000.0, 48000.0},
                                           std::pair{96000.0, 96000.0}, std::pair{1.0, 1000.0}),
                         [](const auto& entry) {
                             // A pair has no name member as the other tables' cases have, so the
                             // name is put together from both rates, which keeps the cases
                             // distinct.
                             return tw3::test::caseName("Host", entry.param.first, "Engine",
                                                        entry.param.second);
                         });

// NaN and infinity are the sharpest fills: even multiplied by zero they give NaN, so an input
// mixed in at no gain would still show. In-place processing is tried as well, because there the
// input's samples may lie in the very buffer that the click is written to.
TEST(Render, InputAudioNeverReachesTheOutput) {
    for (const bool inPlace : {true, false}) {
        for (const float fill : {0.0f, 1.0f, -1.0e30f, kNaN, kInf}) {
            Session s(4, false);
            ASSERT_EQ(s.unit.Set<UInt32>(kAudioUnitProperty_InPlaceProcessing, 0, 0, inPlace),
                      noErr);
            s.input.fill = fill;
            s.Initialise(4);
            EXPECT_TRUE(SameSamples(s.RenderBlocks(8, 512), s.Expected(DefaultSettings(), 8, 512)))
                << "input " << fill << (inPlace ? " in place" : " separate buffers");
            // Eight blocks, eight pulls: the input is asked for although its samples are not used.
            // A unit that stopped pulling would leave the host's chain before it standing still.
            EXPECT_EQ(s.input.calls, 8) << "the input is pulled on every render";
        }
    }
}

TEST(Render, OneCallEqualsTheSameFramesInSeveralCalls) {
    Session whole(6);
    const StereoSamples expected = whole.Render(512);
    // The single call is checked against the reference first, so the splits below are compared
    // with a result already known to be right.
    EXPECT_TRUE(SameSamples(expected, whole.Expected(DefaultSettings(), 1, 512)));
    // Each split adds up to 512 frames, for example 64 + 64 + 128 + 256. The single frame comes
    // once at the front and once at the end, where an error in carrying state across calls would
    // be most likely to show.
    const std::vector<std::vector<UInt32>> splits = {
        {100, 412}, {1, 511}, {256, 256}, {511, 1}, {64, 64, 128, 256}};
    for (const auto& split : splits) {
        // A new session with the same seed for each split, as the engine's state runs on from
        // render to render.
        Session parts(6);
        StereoSamples actual;
        for (UInt32 frames : split) {
            const StereoSamples s = parts.Render(frames);
            actual.append(s.left.data(), s.right.data(), frames);
        }
        EXPECT_TRUE(SameSamples(actual, expected)) << "split starting " << split[0];
    }
}

TEST(Render, ZeroFramesStillPlansTheBlock) {
    // The tone search runs when the tempo changes and keeps the flavor of that moment; a
    // zero-frame render must run it, so the later flavor change does not reach the swing.
    Session s(8);
    ASSERT_EQ(s.unit.SetParameter(0, 0, 0, 150.0f), noErr);
    ASSERT_EQ(s.unit.SetParameter(4, 0, 0, 0.2f), noErr);
    s.sampleTime = -64.0;  // a time of its own, or the first real render would repeat it
    s.Render(0);
    s.sampleTime = 0.0;
    ASSERT_EQ(s.unit.SetParameter(4, 0, 0, 0.9f), noErr);
    const StereoSamples actual = s.RenderBlocks(40, kBlock);

    const tw3::ClockSettings early{150, 4, 4.0, false, static_cast<double>(0.2f)};
    const tw3::ClockSettings late{150, 4, 4.0, false, static_cast<double>(0.9f)};
    // The reference passes through the same empty block on the early settings. It yields no
    // samples and the result is dropped; what counts is the state it leaves in the reference,
    // which the next call continues from.
    s.Expected(early, 1, 0);
    EXPECT_TRUE(SameSamples(actual, s.Expected(late, 40, kBlock)));

    // This clock goes straight to the late settings, as a unit would that returned early on zero
    // frames. Its output has to differ, or the test would pass without the empty render having
    // done anything.
    ReferenceClock skipped;
    std::srand(8);
    skipped.Reset();
    StereoSamples withoutPlan;
    for (int b = 0; b < 40; ++b) skipped.Render(late, kDefaultRate, kBlock, withoutPlan);
    EXPECT_FALSE(SameSamples(withoutPlan, actual)) << "the case cannot show a skipped plan";
}

TEST(Render, RepeatedSampleTimeGivesTheSameOutputWithoutAdvancing) {
    Session s(10);
    // The second buffer is filled with 3.0, so a repeated request that merely returned noErr
    // without writing would not match the first.
    HostBuffers first(2, 512), again(2, 512, 3.0f), next(2, 512);
    ASSERT_EQ(s.unit.RenderAt(1000.0, 512, first), noErr);
    ASSERT_EQ(s.unit.RenderAt(1000.0, 512, again), noErr);
    EXPECT_EQ(again.Samples(0), first.Samples(0));
    EXPECT_EQ(again.Samples(1), first.Samples(1));
    EXPECT_EQ(s.input.calls, 1) << "the repeated request pulled the input";
    // 1512 is 1000 + 512, the time that follows the first block. Matching the reference's second
    // block shows that the repeat in between did not move the engine on.
    ASSERT_EQ(s.unit.RenderAt(1512.0, 512, next), noErr);

    StereoSamples actual;
    actual.append(first.Channel(0), first.Channel(1), 512);
    actual.append(next.Channel(0), next.Channel(1), 512);
    EXPECT_TRUE(SameSamples(actual, s.Expected(DefaultSettings(), 2, 512)));
}

// Three requests at one time: 100 frames are made, 512 are more than that and so are rendered, and
// 50 are served from the 512 just made. Repeating is thus decided by the sample time together with
// the number of frames held.
TEST(Render, ARepeatedTimeAskingForMoreFramesThanWereMadeRendersThemAfresh) {
    Session s(11);
    HostBuffers made(2, 100), more(2, 512, 3.0f), fewer(2, 50, 3.0f);
    ASSERT_EQ(s.unit.RenderAt(1000.0, 100, made), noErr);
    ASSERT_EQ(s.unit.RenderAt(1000.0, 512, more), noErr);
    EXPECT_EQ(s.input.calls, 2) << "the longer request was taken as a repeat";
    ASSERT_EQ(s.unit.RenderAt(1000.0, 50, fewer), noErr);
    EXPECT_EQ(s.input.calls, 2) << "the shorter request lies within what was made";
    EXPECT_TRUE(
        std::equal(fewer.Samples(0).begin(), fewer.Samples(0).end(), more.Samples(0).begin()));

    StereoSamples actual;
    actual.append(made.Channel(0), made.Channel(1), 100);
    actual.append(more.Channel(0), more.Channel(1), 512);
    // The reference runs on between the two calls, so the second gives frames 100 to 611. The
    // longer request is expected to continue the engine from where it stood, not to go back and
    // make the first 100 frames again.
    StereoSamples expected = s.Expected(DefaultSettings(), 1, 100);
    const StereoSamples then = s.Expected(DefaultSettings(), 1, 512);
    expected.append(then.left.data(), then.right.data(), 512);
    EXPECT_TRUE(SameSamples(actual, expected));
}

// Both renders are at time 0.0, so without the reset the second would be answered as a repeat.
// Seeding just before the reset lets a new reference, seeded and reset in the same way, predict
// the samples that follow.
TEST(Render, AHostResetForgetsTheLastSampleTime) {
    Session s(12);
    HostBuffers a(2, 256), b(2, 256);
    ASSERT_EQ(s.unit.RenderAt(0.0, 256, a), noErr);
    std::srand(99);
    ASSERT_EQ(s.unit.Reset(0, 0), noErr);
    ASSERT_EQ(s.unit.RenderAt(0.0, 256, b), noErr);
    EXPECT_EQ(s.input.calls, 2) << "the render after the reset was skipped";
    std::srand(99);
    ReferenceClock reference;
    reference.Reset();
    StereoSamples expected;
    reference.Render(DefaultSettings(), kDefaultRate, 256, expected);
    StereoSamples actual;
    actual.append(b.Channel(0), b.Channel(1), 256);
    EXPECT_TRUE(SameSamples(actual, expected));
}

// ---- scheduled parameter changes -------------------------------------------------------------

AudioUnitParameterEvent Immediate(AudioUnitParameterID id, UInt32 offset, Float32 value) {
    AudioUnitParameterEvent e{};
    e.scope = kAudioUnitScope_Global;
    e.parameter = id;
    e.eventType = kParameterEvent_Immediate;
    e.eventValues.immediate = {offset, value};
    return e;
}

// The start is signed and counts from the first frame of the buffer to come; a negative one
// describes a ramp that began in an earlier buffer.
AudioUnitParameterEvent Ramp(AudioUnitParameterID id, SInt32 start, UInt32 duration, Float32 from,
                             Float32 to) {
    AudioUnitParameterEvent e{};
    e.scope = kAudioUnitScope_Global;
    e.parameter = id;
    e.eventType = kParameterEvent_Ramped;
    e.eventValues.ramp = {start, duration, from, to};
    return e;
}

tw3::ClockSettings WithFlavor(double flavor) {
    tw3::ClockSettings s = DefaultSettings();
    s.flavor = flavor;
    return s;
}

tw3::ClockSettings WithTempo(int32_t tempo) {
    tw3::ClockSettings s = DefaultSettings();
    s.tempo = tempo;
    return s;
}

struct Schedule {
    const char* name;
    std::vector<AudioUnitParameterEvent> events;
    // The frame counts of a case must add up to kBlock, since the reference renders exactly these
    // slices against one whole buffer of the unit.
    std::vector<std::pair<UInt32, tw3::ClockSettings>> slices;  // frames and settings, in order
};

class ScheduledChanges : public ::testing::TestWithParam<Schedule> {};

TEST_P(ScheduledChanges, TakeEffectAtTheStartOfTheirSlice) {
    constexpr UInt32 kPreRoll = 1;  // the first click's gate opens in the block after this
    Session s(14);
    StereoSamples actual = s.RenderBlocks(kPreRoll, kBlock);
    StereoSamples expected = s.Expected(DefaultSettings(), kPreRoll, kBlock);
    const auto& events = GetParam().events;
    // Scheduled after the pre-roll, so the events' offsets count from the start of the next
    // render, not from the start of the session.
    ASSERT_EQ(s.unit.ScheduleParameters(events.data(), static_cast<UInt32>(events.size())), noErr);
    const StereoSamples buffer = s.Render(kBlock);
    actual.append(buffer.left.data(), buffer.right.data(), kBlock);
    // The reference has no schedule; it is called once per slice with fixed settings. Equal
    // samples therefore show that the unit cuts its buffer at the same frames and holds each value
    // for the whole slice.
    for (const auto& [frames, settings] : GetParam().slices) {
        s.reference.Render(settings, kDefaultRate, frames, expected);
    }
    EXPECT_TRUE(SameSamples(actual, expected));

    ReferenceClock unscheduled;
    std::srand(14);
    unscheduled.Reset();
    StereoSamples plain;
    // The bound is inclusive: the pre-roll and the one scheduled buffer, the same length as the
    // expected samples.
    for (UInt32 b = 0; b <= kPreRoll; ++b)
        unscheduled.Render(DefaultSettings(), kDefaultRate, kBlock, plain);
    EXPECT_FALSE(SameSamples(plain, expected)) << "the schedule does not change the sound";
}

// The host sends floats and the engine takes doubles, so the expected flavors are the widened
// floats; 0.9f widened is not the double 0.9.
const Float64 k09 = static_cast<double>(0.9f);
const Float64 k01 = static_cast<double>(0.1f);
const Float64 k02 = static_cast<double>(0.2f);
const Float64 k08 = static_cast<double>(0.8f);

// Events need not come in order: changes at 700 and 200 give slices of 200, 500 and 324 frames. A
// ramp is not followed frame by frame: from frame 256 over 512 frames, its slice plays throughout
// at the starting 0.2, and the end value 0.8 holds from frame 768 for the last 256.
INSTANTIATE_TEST_SUITE_P(
    Events, ScheduledChanges,
    ::testing::Values(
        Schedule{"OneChange",
                 {Immediate(4, 300, 0.9f)},
                 {{300, WithFlavor(0.5)}, {724, WithFlavor(k09)}}},
        Schedule{"TwoChangesOutOfOrder",
                 {Immediate(4, 700, 0.1f), Immediate(4, 200, 0.9f)},
                 {{200, WithFlavor(0.5)}, {500, WithFlavor(k09)}, {324, WithFlavor(k01)}}},
        Schedule{"AtTheFirstFrame", {Immediate(4, 0, 0.9f)}, {{1024, WithFlavor(k09)}}},
        Schedule{"TempoChange",
                 {Immediate(0, 500, 200.0f)},
                 {{500, WithTempo(120)}, {524, WithTempo(200)}}},
        Schedule{"Ramp",
                 {Ramp(4, 256, 512, 0.2f, 0.8f)},
                 {{256, WithFlavor(0.5)}, {512, WithFlavor(k02)}, {256, WithFlavor(k08)}}},
        // Begun 128 frames before this buffer: a quarter of the way, 0.2, at its first frame.
        Schedule{"RampFromAnEarlierBuffer",
                 {Ramp(4, -128, 512, 0.0f, 0.8f)},
                 {{384, WithFlavor(k02)}, {640, WithFlavor(k08)}}}),
    tw3::test::CaseNames());

// Offset 5000 lies past the 1024 frames of the first buffer. The offset is not carried over to
// later buffers: the first plays unchanged, the value is in place once that render returns, and
// the second plays with it from its first frame.
TEST(ScheduledChange, BeyondTheBufferAppliesAfterIt) {
    Session s(16);
    const AudioUnitParameterEvent late = Immediate(4, 5000, 0.9f);
    ASSERT_EQ(s.unit.ScheduleParameters(&late, 1), noErr);
    const StereoSamples first = s.Render(kBlock);
    EXPECT_EQ(s.unit.Parameter(4), 0.9f);
    const StereoSamples second = s.Render(kBlock);
    StereoSamples actual = first;
    actual.append(second.left.data(), second.right.data(), kBlock);
    StereoSamples expected = s.Expected(DefaultSettings(), 1, kBlock);
    s.reference.Render(WithFlavor(k09), kDefaultRate, kBlock, expected);
    EXPECT_TRUE(SameSamples(actual, expected));
}

TEST(ScheduledChange, TheEventStoreIsFixedAndRefusesOverflowWhole) {
    HostedUnit unit;
    // One more than the store holds. A request that does not fit is refused as a whole: the 64
    // sent next are accepted only because none of these 65 was kept, and after them there is no
    // room for even one.
    std::vector<AudioUnitParameterEvent> events(65, Immediate(4, 10, 0.9f));
    EXPECT_EQ(unit.ScheduleParameters(events.data(), 65), kAudio_ParamError);
    EXPECT_EQ(unit.ScheduleParameters(events.data(), 64), noErr);
    EXPECT_EQ(unit.ScheduleParameters(events.data(), 1), kAudio_ParamError);
    AudioUnitParameterEvent bad = Immediate(4, 0, 0.1f);
    bad.eventType = static_cast<AUParameterEventType>(7);  // neither immediate nor ramped
    EXPECT_EQ(unit.ScheduleParameters(&bad, 1), kAudio_ParamError);
}

// ---- refusals --------------------------------------------------------------------------------

struct Refusal {
    const char* name;
    bool initialise;
    // Brings the session into the state to be refused, after it is set up and before the request;
    // null when the request itself is what is wrong.
    void (*prepare)(Session&);
    UInt32 frames;
    UInt32 bus;
    UInt32 buffers;
    // Frames that each buffer has room for, apart from the frames asked for, so that a buffer can
    // be made too short.
    UInt32 bufferFrames;
    OSStatus expected;
};

class RenderRefusal : public ::testing::TestWithParam<Refusal> {};

// The buffers are filled with -7.0, so any write by a refused request shows, even one of silence.
// A good request afterwards must then yield the engine's very first block, which proves that the
// refused one used up no frames.
TEST_P(RenderRefusal, WritesNothingAndLeavesTheEngineWhereItWas) {
    const Refusal& r = GetParam();
    Session s(18, r.initialise);
    if (r.prepare != nullptr) r.prepare(s);
    HostBuffers out(r.buffers, r.bufferFrames, -7.0f);
    out.List()->mNumberBuffers = r.buffers;
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    EXPECT_EQ(s.unit.Render(&flags, &ts, r.bus, r.frames, out.List()), r.expected);
    for (UInt32 c = 0; c < r.buffers; ++c) {
        for (float v : out.Samples(c)) ASSERT_EQ(v, -7.0f) << "channel " << c << " was written";
    }
    // Without initialisation there is no engine start to compare with, so these cases end with the
    // untouched buffers.
    if (!r.initialise) return;
    // The preparation may have disconnected the input or made it fail. Both are put back, since
    // the render below needs a working input.
    s.input = InputSource{};
    ASSERT_EQ(s.unit.ConnectInput(s.input), noErr);
    EXPECT_TRUE(SameSamples(s.Render(512), s.Expected(DefaultSettings(), 1, 512)))
        << "the refused request moved the engine";
}

// Each case has one thing wrong and the rest in order: the 1157-frame request comes with buffers
// of 1157 frames, and the short buffers miss a single frame of 512. An error from the input
// callback, here -1234, is expected to reach the host unchanged.
INSTANTIATE_TEST_SUITE_P(
    Requests, RenderRefusal,
    ::testing::Values(
        Refusal{"Uninitialised", false, nullptr, 512, 0, 2, 512, kAudioUnitErr_Uninitialized},
        Refusal{"TooManyFrames", true, nullptr, 1157, 0, 2, 1157,
                kAudioUnitErr_TooManyFramesToProcess},
        Refusal{"NoInput", true,
                [](Session& s) {
                    // A callback record with a null procedure takes the input away again, which
                    // leaves an initialised unit with nothing to pull.
                    const AURenderCallbackStruct none{nullptr, nullptr};
                    ASSERT_EQ(s.unit.Set(kAudioUnitProperty_SetRenderCallback,
                                         kAudioUnitScope_Input, 0, none),
                              noErr);
                },
                512, 0, 2, 512, kAudioUnitErr_NoConnection},
        Refusal{"InputFails", true, [](Session& s) { s.input.result = -1234; }, 512, 0, 2, 512,
                -1234},
        Refusal{"SecondBus", true, nullptr, 512, 1, 2, 512, kAudioUnitErr_InvalidElement},
        Refusal{"OneBuffer", true, nullptr, 512, 0, 1, 512, kAudio_ParamError},
        Refusal{"ShortBuffers", true, nullptr, 512, 0, 2, 511, kAudio_ParamError}),
    tw3::test::CaseNames());

// ---- buffers, bypass, floating-point mode ----------------------------------------------------

TEST(Render, EmptyBufferEntriesReceiveTheUnitsOwnBuffers) {
    Session s(20);
    HostBuffers out(2, 512);
    out.ClearPointers();
    ASSERT_EQ(s.unit.RenderAt(0, 512, out), noErr);
    // Read through the buffer list, because the unit puts its own pointers there in place of the
    // null ones. The memory belongs to the unit, so it is copied out while the session is still
    // alive.
    const auto* left = static_cast<const float*>(AudioBufferAt(*out.List(), 0).mData);
    const auto* right = static_cast<const float*>(AudioBufferAt(*out.List(), 1).mData);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    StereoSamples actual;
    actual.append(left, right, 512);
    EXPECT_TRUE(SameSamples(actual, s.Expected(DefaultSettings(), 1, 512)));
}

TEST(Render, BypassPassesTheInputThrough) {
    for (const bool inPlace : {true, false}) {
        Session s(22, false);
        ASSERT_EQ(s.unit.Set<UInt32>(kAudioUnitProperty_InPlaceProcessing, 0, 0, inPlace), noErr);
        s.Initialise(22);
        // 0.25 is exact in binary, so the output can be compared for equality.
        s.input.fill = 0.25f;
        ASSERT_EQ(s.unit.SetBypass(true), noErr);
        const StereoSamples out = s.Render(256);
        EXPECT_EQ(out.left, std::vector<float>(256, 0.25f));
        EXPECT_EQ(out.right, std::vector<float>(256, 0.25f));
    }
}

TEST(Render, ConnectedSourceUnitIsPulledThroughTheComponentManager) {
    // Declared before the unit, and so destroyed after it: the unit's connection refers to this
    // instance until the unit is gone.
    Session source(24);
    HostedUnit unit;
    const AudioUnitConnection connection{source.unit.Instance(), 0, 0};
    ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection),
              noErr);
    // Seeded only now, after the source has been started with its own seed. The output must be the
    // click of seed 25, the unit's own; the source shows up only in the count of its input's
    // pulls.
    std::srand(25);
    ASSERT_EQ(unit.Initialize(), noErr);
    ReferenceClock reference;
    std::srand(25);
    reference.Reset();

    HostBuffers out(2, 512);
    ASSERT_EQ(unit.RenderAt(0, 512, out), noErr);
    EXPECT_EQ(source.input.calls, 1) << "the source was not pulled";
    StereoSamples actual, expected;
    actual.append(out.Channel(0), out.Channel(1), 512);
    reference.Render(DefaultSettings(), kDefaultRate, 512, expected);
    EXPECT_TRUE(SameSamples(actual, expected));
}

#if defined(TW3_AU_HAS_MXCSR)
class CallerFloatingPointMode : public ::testing::TestWithParam<unsigned> {};

// The input callback notes the mode it is called in, which gives a look inside the render. The
// caller's mode is put back before the first assertion, so a failure cannot leave later tests
// running in a changed mode.
TEST_P(CallerFloatingPointMode, FlushesDenormalsDuringRenderAndRestoresTheMode) {
    Session s(26);
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(GetParam());
    HostBuffers out(2, 256);
    const OSStatus result = s.unit.RenderAt(0, 256, out);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    ASSERT_EQ(result, noErr);
    // The low six bits of MXCSR are sticky exception flags that ordinary arithmetic sets, so they
    // are left out of the comparison.
    EXPECT_EQ(after & ~0x3Fu, GetParam() & ~0x3Fu) << "exception flags aside, the mode is back";
    // 0x8040 is flush-to-zero together with denormals-are-zero. The two are added to the caller's
    // mode and the rest is kept: 0x1F80 becomes 0x9FC0, and 0x7F80 becomes 0xFFC0 with its
    // rounding toward zero intact.
    EXPECT_EQ(s.input.mxcsrDuringPull & 0xFFC0u, (GetParam() | 0x8040u) & 0xFFC0u);
}

// Default, already flushing, denormals-are-zero alone, and rounding toward zero.
INSTANTIATE_TEST_SUITE_P(Modes, CallerFloatingPointMode,
                         ::testing::Values(0x1F80u, 0x9FC0u, 0x1FC0u, 0x7F80u),
                         [](const auto& entry) {
                             return tw3::test::caseName("Mxcsr", entry.param);
                         });
#endif

}  // namespace
