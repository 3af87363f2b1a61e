// The bundle's second component, Tockwhirl3 Follow: its registration, its sixth parameter and
// saved state, and its render on a scripted host transport told through the host callbacks. The
// engine's follow clock, driven with the host time the callbacks tell, is the reference for the
// exact samples; the onsets and accents are also checked against the grid the transport gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "au/registration.h"
#include "case_printing.h"
#include "engine/natural_parameters.h"
#include "session.h"
#include "test_support/click_onsets.h"

namespace {

constexpr AudioUnitParameterID kFollowHost = 5;
constexpr UInt32 kLargestSlice = 4096;

// A follow unit fed by an input callback, at a rate and a largest slice, beside the reference
// engine reset with the same seeds.
struct FollowSession {
    HostedUnit unit{Route::factory, Unit::follow};
    InputSource input;
    ScriptedTransport transport;
    ReferenceClock reference;
    tw3::ClockSettings settings = DefaultSettings();
    Float64 rate;
    Float64 sampleTime = 0.0;

    explicit FollowSession(Float64 sampleRate = 48000.0) : rate(sampleRate) {
        transport.sampleRate = sampleRate;
        if (unit.ConnectInput(input) != noErr || unit.SetSampleRate(sampleRate) != noErr ||
            unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                             kLargestSlice) != noErr) {
            throw std::runtime_error("the follow unit refused its set-up");
        }
    }

    void Start(unsigned seed, bool withCallbacks = true,
               UInt32 recordSize = sizeof(HostCallbackInfo)) {
        if (withCallbacks && unit.SetHostCallbacks(transport, recordSize) != noErr) {
            throw std::runtime_error("the host callbacks were refused");
        }
        if (unit.SetParameters(tw3::naturalValuesOf(settings)) != noErr) {
            throw std::runtime_error("parameters refused");
        }
        std::srand(seed);
        if (unit.Initialize() != noErr) throw std::runtime_error("initialise failed");
        std::srand(seed);
        reference.Reset();
    }

    // One render of the unit, and the reference's of the same frames on the time the host tells.
    void Render(UInt32 frames, StereoSamples& actual, StereoSamples& expected) {
        const tw3::HostTime time = transport.Time();
        HostBuffers out(2, frames, -7.0f);
        EXPECT_EQ(unit.RenderAt(sampleTime, frames, out), noErr);
        sampleTime += frames;
        actual.append(out.Channel(0), out.Channel(1), frames);
        reference.RenderFollowing(settings, rate, time, frames, expected);
    }
};

// ---- registration, parameter, state -----------------------------------------------------------

TEST(FollowUnit, InfoPlistListsBothComponentsWithTheirOwnCodesAndFactories) {
    ASSERT_EQ(Registrations().size(), 2u);
    const BundleRegistration& click = Registrations()[0];
    const BundleRegistration& follow = Registrations()[1];
    EXPECT_EQ(follow.type, "aufx");
    EXPECT_EQ(follow.subtype, kFollowComponentSubtypeCode);
    EXPECT_EQ(follow.subtype, "Tkwf");
    EXPECT_NE(follow.subtype, click.subtype);
    EXPECT_EQ(follow.manufacturer, click.manufacturer);
    EXPECT_EQ(follow.name, kFollowComponentName);
    EXPECT_EQ(follow.name, "larkwisper: Tockwhirl3 Follow");
    EXPECT_EQ(follow.version, click.version);
    EXPECT_EQ(follow.factoryFunction, kFollowComponentFactoryName);
    EXPECT_NE(follow.factoryFunction, click.factoryFunction);
    EXPECT_NE(BundleSymbol(follow.factoryFunction.c_str()), nullptr);
    EXPECT_EQ(click.subtype, kComponentSubtypeCode) << "the click keeps its place and its codes";
}

TEST(FollowUnit, HasFollowHostAsItsSixthParameterOnByDefault) {
    HostedUnit unit(Route::factory, Unit::follow);
    UInt32 size = 0;
    ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                   &size, nullptr),
              noErr);
    ASSERT_EQ(size, 6 * sizeof(AudioUnitParameterID));
    std::vector<AudioUnitParameterID> ids(6);
    ASSERT_EQ(unit.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                               ids.data(), &size),
              noErr);
    EXPECT_EQ(ids, (std::vector<AudioUnitParameterID>{0, 1, 2, 3, 4, 5}));

    AudioUnitParameterInfo info{};
    size = sizeof info;
    ASSERT_EQ(unit.GetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                               kFollowHost, &info, &size),
              noErr);
    EXPECT_STREQ(info.name, "Follow host");
    EXPECT_STREQ(CFStringGetCStringPtr(info.cfNameString, kCFStringEncodingUTF8), "Follow host");
    EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Boolean);
    EXPECT_EQ(info.minValue, 0.0f);
    EXPECT_EQ(info.maxValue, 1.0f);
    EXPECT_EQ(info.defaultValue, 1.0f);
    EXPECT_EQ(info.flags, 0xC8000000u);
    EXPECT_EQ(unit.Parameter(kFollowHost), 1.0f);
    for (AudioUnitParameterID id = 0; id < tw3::kParameterCount; ++id) {
        EXPECT_EQ(unit.Parameter(id), tw3::naturalDefaults()[id]) << "parameter " << id;
    }
}

TEST(FollowUnit, TheClickUnitHasNeitherTheSixthParameterNorTheHostCallbacks) {
    HostedUnit unit(Route::factory, Unit::click);
    AudioUnitParameterInfo info{};
    UInt32 size = sizeof info;
    EXPECT_EQ(unit.GetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                               kFollowHost, &info, &size),
              kAudioUnitErr_InvalidParameter);
    Float32 value = 0.0f;
    EXPECT_EQ(unit.GetParameter(kFollowHost, kAudioUnitScope_Global, 0, &value),
              kAudioUnitErr_InvalidParameter);
    ScriptedTransport transport;
    EXPECT_EQ(unit.SetHostCallbacks(transport), kAudioUnitErr_InvalidProperty);
}

TEST(FollowUnit, HostCallbacksAreAGlobalPropertyTakingTheWholeOrAShorterRecord) {
    HostedUnit unit(Route::factory, Unit::follow);
    UInt32 size = 0;
    Boolean writable = false;
    ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                                   &size, &writable),
              noErr);
    EXPECT_EQ(size, sizeof(HostCallbackInfo));
    EXPECT_TRUE(writable);
    EXPECT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Input, 0,
                                   &size, &writable),
              kAudioUnitErr_InvalidScope);

    ScriptedTransport transport;
    ASSERT_EQ(unit.SetHostCallbacks(transport, 4 * sizeof(void*)), noErr);
    HostCallbackInfo held{};
    ASSERT_EQ(unit.Get(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, held), noErr);
    EXPECT_EQ(held.hostUserData, &transport);
    EXPECT_NE(held.transportStateProc, nullptr);
    EXPECT_EQ(held.transportStateProc2, nullptr) << "a member the host did not give is null";
    EXPECT_EQ(unit.SetHostCallbacks(transport, sizeof(HostCallbackInfo) + 8),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(transport.calls, 0) << "the callbacks are called inside a render only";
}

TEST(FollowUnit, ClassInfoHoldsTheSixthValue) {
    HostedUnit unit(Route::factory, Unit::follow);
    ASSERT_EQ(unit.SetParameter(kFollowHost, kAudioUnitScope_Global, 0, 0.0f), noErr);
    ASSERT_EQ(unit.SetParameter(0, kAudioUnitScope_Global, 0, 97.0f), noErr);
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    const auto dictionary = static_cast<CFDictionaryRef>(state);
    SInt32 subtype = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, CFSTR("subtype"))),
                     kCFNumberSInt32Type, &subtype);
    EXPECT_EQ(static_cast<OSType>(subtype), kFollowComponentSubtype);
    const auto blob = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, CFSTR("data")));
    // Global scope, element 0, six entries; the sixth is ID 5 with the bits of 0.0f.
    ASSERT_EQ(CFDataGetLength(blob), 12 + 6 * 8);
    const UInt8* bytes = CFDataGetBytePtr(blob);
    EXPECT_EQ(bytes[11], 6);
    EXPECT_EQ(std::vector<UInt8>(bytes + 52, bytes + 60),
              (std::vector<UInt8>{0, 0, 0, 5, 0, 0, 0, 0}));

    HostedUnit fresh(Route::factory, Unit::follow);
    ASSERT_EQ(fresh.Parameter(kFollowHost), 1.0f);
    ASSERT_EQ(fresh.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    EXPECT_EQ(fresh.Parameter(kFollowHost), 0.0f);
    EXPECT_EQ(fresh.Parameter(0), 97.0f);
    HostedUnit click(Route::factory, Unit::click);
    EXPECT_EQ(click.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
              kAudioUnitErr_InvalidPropertyValue)
        << "the two units' states are their own";
    CFRelease(state);
}

// ---- free mode --------------------------------------------------------------------------------

// The cases where the following unit plays the free click, bit for bit: no callbacks; Follow
// host off; callbacks that tell no time at all.
struct FreeCase {
    const char* name;
    bool callbacks;
    Float32 followHost;
    bool offersAnything;
};

class FollowUnitFree : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FollowUnitFree, PlaysTheFreeClickBitForBit) {
    const FreeCase& c = GetParam();
    FollowSession s(44100.0);
    s.transport.tempo = 93.7;
    if (!c.offersAnything) {
        s.transport.offersBeatAndTempo = s.transport.offersMusicalTime = false;
        s.transport.offersTransport = s.transport.offersTransport2 = false;
    }
    ASSERT_EQ(s.unit.SetParameter(kFollowHost, kAudioUnitScope_Global, 0, c.followHost), noErr);
    s.Start(41, c.callbacks);
    StereoSamples actual;
    for (int b = 0; b < 120; ++b) {
        HostBuffers out(2, 777);
        ASSERT_EQ(s.unit.RenderAt(s.sampleTime, 777, out), noErr);
        s.sampleTime += 777;
        actual.append(out.Channel(0), out.Channel(1), 777);
    }
    StereoSamples expected;
    for (int b = 0; b < 120; ++b) s.reference.Render(s.settings, 44100.0, 777, expected);
    EXPECT_TRUE(SameSamples(actual, expected));
}

INSTANTIATE_TEST_SUITE_P(Hosts, FollowUnitFree,
                         ::testing::Values(FreeCase{"NoCallbacks", false, 1.0f, true},
                                           FreeCase{"FollowHostOff", true, 0.0f, true},
                                           FreeCase{"CallbacksAllNull", true, 1.0f, false}),
                         tw3::test::CaseNames());

// ---- on the host's transport ------------------------------------------------------------------

// What the scripted host does at the start of a block.
struct Cue {
    int block;
    enum {
        stop,
        start,
        locate
    } what;
    Float64 position = 0.0;
};

struct TransportCase {
    const char* name;
    Float64 tempo;
    Float32 numerator;
    UInt32 denominator;
    int32_t count;
    double tuple;
    Float64 rounding;
    std::vector<Cue> cues;
    bool fourProcedures = false;  // an older host's record: no transportStateProc2
    bool noTransport = false;     // beat, tempo and meter only
};

class FollowUnitOnTransport : public ::testing::TestWithParam<TransportCase> {};

// Blocks of 1..4096 frames in a fixed mix, with single frames among them.
UInt32 BlockSize(int block) {
    static const UInt32 kSizes[] = {512, 1, 4096, 64, 333, 1024, 7, 2048, 1000, 128};
    return kSizes[static_cast<std::size_t>(block) % std::size(kSizes)];
}

TEST_P(FollowUnitOnTransport, PlaysTheEnginesFollowClickOnTheHostsTime) {
    const TransportCase& c = GetParam();
    FollowSession s(48000.0);
    s.settings = {120, c.count, c.tuple, false, 0.5};
    s.transport.tempo = c.tempo;
    s.transport.numerator = c.numerator;
    s.transport.denominator = c.denominator;
    s.transport.rounding = c.rounding;
    s.transport.offersTransport2 = !c.fourProcedures;
    s.transport.offersTransport = !c.noTransport;
    if (c.noTransport) s.transport.offersTransport2 = false;
    s.Start(43, true, c.fourProcedures ? 4 * sizeof(void*) : sizeof(HostCallbackInfo));

    StereoSamples actual, expected;
    for (int block = 0; block < 400; ++block) {
        for (const Cue& cue : c.cues) {
            if (cue.block != block) continue;
            if (cue.what == Cue::stop) s.transport.playing = false;
            if (cue.what == Cue::start) s.transport.playing = true;
            if (cue.what == Cue::locate) s.transport.position = cue.position;
        }
        s.Render(BlockSize(block), actual, expected);
    }
    EXPECT_TRUE(SameSamples(actual, expected));
    EXPECT_GT(s.transport.calls, 0);
    EXPECT_EQ(s.transport.callsOutsideRender, 0);

    // The reference follows the host: its output is not the free click's.
    StereoSamples free;
    ReferenceClock freeReference;
    std::srand(43);
    freeReference.Reset();
    for (int block = 0; block < 400; ++block)
        freeReference.Render(s.settings, 48000.0, BlockSize(block), free);
    EXPECT_FALSE(SameSamples(free, expected)) << "the case cannot tell following from free";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FollowUnitOnTransport,
    ::testing::Values(
        TransportCase{"FractionalTempo", 93.7, 4.0f, 4, 4, 4.0, 0.0, {}},
        TransportCase{"PositionsRoundedAsArdourSends", 93.7, 4.0f, 4, 4, 4.0, 1.0 / 1920.0, {}},
        TransportCase{"StopAndStartAgain",
                      120.0,
                      4.0f,
                      4,
                      4,
                      4.0,
                      0.0,
                      {{120, Cue::stop}, {200, Cue::start}}},
        TransportCase{"LocateAndLoopBack",
                      110.0,
                      4.0f,
                      4,
                      4,
                      4.0,
                      0.0,
                      {{100, Cue::locate, 37.25}, {250, Cue::locate, 8.0}}},
        TransportCase{"FourFourWithCountThree", 100.0, 4.0f, 4, 3, 4.0, 0.0, {}},
        TransportCase{"SevenEightWithCountSevenTupleEight", 132.5, 7.0f, 8, 7, 8.0, 0.0, {}},
        TransportCase{"SixEightWithCountSixTupleEight", 87.3, 6.0f, 8, 6, 8.0, 0.0, {}},
        TransportCase{"OlderHostsFourCallbacks", 93.7, 4.0f, 4, 4, 4.0, 0.0, {}, true},
        TransportCase{"HostWithoutTransportState", 93.7, 3.0f, 4, 3, 4.0, 0.0, {}, false, true}),
    tw3::test::CaseNames());

// ---- the grid itself --------------------------------------------------------------------------

// The frames where a click sets in (the bend detector of test_support/click_onsets.h): the
// oscillator's phase runs on from click to click, so a level threshold would move with the phase.
// After an onset the click is skipped.
std::vector<std::size_t> Onsets(const std::vector<float>& samples) {
    return tw3::test::clickOnsets(samples, {.lookBack = 64, .floor = 1e-9, .gap = 2001});
}

float PeakAfter(const std::vector<float>& samples, std::size_t onset) {
    return tw3::test::peakAfter(samples, onset, 1500);
}

// At a fractional tempo, in 3/4 with Count 3 and straight quarter-note pulses, from a position
// inside a bar: each click is heard within one frame after its pulse's exact frame on the grid of
// the host's positions (worked out here, apart from the engine); with Flavor 1 the host's bar
// lines keep their time and are the loudest; while stopped no click begins.
TEST(FollowUnitGrid, OnsetsLieOnTheHostsGridAndBarLinesCarryTheAccent) {
    const double framesPerPulse = 60.0 / 93.7 * 48000.0;
    for (const double flavor : {0.0, 1.0}) {
        SCOPED_TRACE(flavor);
        FollowSession s(48000.0);
        s.settings = {120, 3, 4.0, false, flavor};
        s.transport.tempo = 93.7;
        s.transport.numerator = 3.0f;
        s.transport.denominator = 4;
        s.transport.position = 1.25;  // a quarter note and a quarter of one into the first bar
        s.Start(47);
        StereoSamples actual, expected;
        constexpr int kPlayed = 600;
        for (int block = 0; block < kPlayed; ++block) s.Render(BlockSize(block), actual, expected);
        const std::size_t playedFrames = actual.left.size();
        s.transport.playing = false;
        for (int block = 0; block < 200; ++block) s.Render(BlockSize(block), actual, expected);
        ASSERT_TRUE(SameSamples(actual, expected));

        const std::vector<std::size_t> onsets = Onsets(actual.left);
        ASSERT_GE(onsets.size(), 15u);  // about eleven seconds of playing
        float barPeak = 1.0e9f, otherPeak = 0.0f;
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            const auto j = static_cast<int>(k);
            ASSERT_LE(onsets[k], playedFrames) << "a click began while stopped";
            // Bar lines at positions 0, 3, 6, ..: pulse j is one when 2 + j is.
            const bool barLine = (2 + j) % 3 == 0;
            // Pulse j lies at position 2 + j, 0.75 + j pulses after the first frame; the click
            // is heard from the first frame after that. With Flavor 1 only pulse 1 keeps its
            // time: the others swing late by design.
            if (flavor == 0.0 || barLine) {
                const double late = static_cast<double>(onsets[k]) - (0.75 + j) * framesPerPulse;
                EXPECT_GT(late, 0.0) << "pulse " << j;
                EXPECT_LE(late, 1.0) << "pulse " << j;
            }
            const float peak = PeakAfter(actual.left, onsets[k]);
            if (barLine) barPeak = std::min(barPeak, peak);
            if (!barLine) otherPeak = std::max(otherPeak, peak);
        }
        if (flavor == 1.0) {
            EXPECT_GT(barPeak, otherPeak) << "the host's bar lines carry pulse 1's accent";
        }
    }
}

}  // namespace
