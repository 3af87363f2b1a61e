// Property listeners and render notifications, as a host registers them: who is told what,
// when, and what happens at the edges (removal, the fixed capacity, a failed render).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "case_printing.h"
#include "session.h"

namespace {

struct Notice {
    // Recorded so that a notice carrying the wrong instance fails the comparison too.
    AudioUnit unit;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
    // Compares all four members, and lets whole vectors of notices be compared with EXPECT_EQ.
    bool operator==(const Notice&) const = default;
};

struct Listener {
    std::vector<Notice> heard;
    // Static because the host interface takes a plain function pointer; the object travels as
    // refCon. A Listener must therefore stay at the same address for as long as it may be called.
    static void Proc(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                     AudioUnitElement element) {
        static_cast<Listener*>(refCon)->heard.push_back({unit, id, scope, element});
    }
};

// A notice for a property outside this list goes unheard, so an empty expectation proves silence
// for these ten only. Add a property here before expecting notices about it.
constexpr AudioUnitPropertyID kWatched[] = {
    kAudioUnitProperty_ClassInfo,         kAudioUnitProperty_SampleRate,
    kAudioUnitProperty_ParameterList,     kAudioUnitProperty_StreamFormat,
    kAudioUnitProperty_Latency,           kAudioUnitProperty_MaximumFramesPerSlice,
    kAudioUnitProperty_TailTime,          kAudioUnitProperty_BypassEffect,
    kAudioUnitProperty_InPlaceProcessing, kAudioUnitProperty_PresentPreset};

// Registration names no scope, so one entry per property hears changes in every scope. A failed
// ASSERT leaves only this helper; the calling test records the failure and goes on.
void ListenToAll(HostedUnit& unit, Listener& listener) {
    for (AudioUnitPropertyID id : kWatched) {
        ASSERT_EQ(unit.AddPropertyListener(id, &Listener::Proc, &listener), noErr) << id;
    }
}

// A change a host makes, and the (property, scope, element) notices it must cause, in order.
struct Change {
    const char* name;
    std::function<void(HostedUnit&)> make;
    // The unit is left out because it does not exist until the test opens it. An empty list means
    // that nobody may be told anything.
    std::vector<std::tuple<AudioUnitPropertyID, AudioUnitScope, AudioUnitElement>> told;
};

class PropertyChange : public ::testing::TestWithParam<Change> {};

// Listeners are registered on a fresh, uninitialised unit before the change is made. Comparing the
// complete lists catches missing, extra, repeated and misordered notices alike.
TEST_P(PropertyChange, TellsExactlyTheListenersOfWhatChanged) {
    HostedUnit unit;
    Listener listener;
    ListenToAll(unit, listener);
    GetParam().make(unit);
    std::vector<Notice> expected;
    for (const auto& [id, scope, element] : GetParam().told) {
        expected.push_back({unit.Instance(), id, scope, element});
    }
    EXPECT_EQ(listener.heard, expected);
}

// The caller owns the returned property list and must release it. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
CFPropertyListRef SavedState(HostedUnit& unit) {
    CFPropertyListRef state = nullptr;
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    return state;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PropertyChange,
    ::testing::Values(
        Change{"OutputChannels",
               [](HostedUnit& u) { EXPECT_EQ(u.SetChannels(kAudioUnitScope_Output, 1), noErr); },
               {{kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0}}},
        Change{"InputSampleRate",
               [](HostedUnit& u) {
                   // The rate is part of the stream format, so one change gives two notices, with
                   // the format first.
                   EXPECT_EQ(u.Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0,
                                            48000.0),
                             noErr);
               },
               {{kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0},
                {kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0}}},
        Change{"OutputSampleRate",
               [](HostedUnit& u) {
                   // Unlike the input rate, the output rate also causes notices for latency and
                   // tail time, and these come on the global scope although the change was made on
                   // the output scope.
                   EXPECT_EQ(u.Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output,
                                            0, 96000.0),
                             noErr);
               },
               {{kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0},
                {kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0},
                {kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0},
                {kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0}}},
        Change{"SameSampleRate",
               [](HostedUnit& u) {
                   // 44100 is already the output rate of a fresh unit, so the call succeeds
                   // without a notice.
                   EXPECT_EQ(u.Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output,
                                            0, 44100.0),
                             noErr);
               },
               {}},
        Change{"MaximumFramesPerSlice",
               [](HostedUnit& u) {
                   // 512 differs from the initial 1156, so this is a real change; the next case
                   // sets 1156 itself and must stay silent.
                   EXPECT_EQ(u.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 512),
                             noErr);
               },
               {{kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0}}},
        Change{"SameMaximumFramesPerSlice",
               [](HostedUnit& u) {
                   EXPECT_EQ(u.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 1156),
                             noErr);
               },
               {}},
        Change{"BypassOnThenOff",
               [](HostedUnit& u) {
                   // Each switch is a change and is reported at once, not merged with the next. A
                   // notice carries no value, so the two entries look the same.
                   EXPECT_EQ(u.SetBypass(true), noErr);
                   EXPECT_EQ(u.SetBypass(false), noErr);
               },
               {{kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0},
                {kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0}}},
        Change{
            "BypassOffWhileOff", [](HostedUnit& u) { EXPECT_EQ(u.SetBypass(false), noErr); }, {}},
        Change{"InPlaceProcessingOff",
               [](HostedUnit& u) {
                   EXPECT_EQ(u.Set<UInt32>(kAudioUnitProperty_InPlaceProcessing, 0, 0, 0), noErr);
               },
               {{kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0}}},
        Change{"ClassInfoRestored",
               [](HostedUnit& u) {
                   // The state comes from this same unit, so restoring it alters no setting, yet
                   // three notices are due. Restoring is reported even then, unlike setting an
                   // equal rate or frame limit.
                   const CFPropertyListRef state = SavedState(u);
                   EXPECT_EQ(u.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
                             noErr);
                   // Released only after the Set call has returned, since the unit reads the state
                   // during that call.
                   CFRelease(state);
               },
               {{kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0},
                {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0},
                {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0}}},
        Change{"ClassInfoRefused",
               [](HostedUnit& u) {
                   // A string is a valid property list but not a dictionary, so it gets past the
                   // type of the argument and is refused for its content. A refused state must
                   // tell nobody. CFSTR gives a constant that needs no release.
                   const CFPropertyListRef notADictionary = CFSTR("state");
                   EXPECT_EQ(u.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                   notADictionary),
                             kAudioUnitErr_InvalidPropertyValue);
               },
               {}},
        Change{"ParameterValue",
               [](HostedUnit& u) { EXPECT_EQ(u.SetParameter(0, 0, 0, 99.0f), noErr); },
               {}}),
    tw3::test::CaseNames());

TEST(PropertyListeners, RemovingWithUserDataLeavesTheOtherRegistrations) {
    HostedUnit unit;
    Listener kept, removed;
    constexpr AudioUnitPropertyID kBypass = kAudioUnitProperty_BypassEffect;
    ASSERT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &kept), noErr);
    ASSERT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &removed), noErr);
    // Both registrations share property and procedure and differ only in user data, so removal has
    // to match on that as well.
    ASSERT_EQ(unit.RemovePropertyListener(kBypass, &Listener::Proc, &removed), noErr);
    ASSERT_EQ(unit.SetBypass(true), noErr);
    EXPECT_EQ(kept.heard.size(), 1u);
    EXPECT_TRUE(removed.heard.empty());
    EXPECT_EQ(unit.RemovePropertyListener(kBypass, &Listener::Proc, &removed), noErr)
        << "removing what is not there is harmless";
}

TEST(PropertyListeners, RemovingWithoutUserDataRemovesEveryRegistrationOfTheProcedure) {
    HostedUnit unit;
    Listener first, second, otherProperty;
    constexpr AudioUnitPropertyID kBypass = kAudioUnitProperty_BypassEffect;
    ASSERT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &first), noErr);
    ASSERT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &second), noErr);
    ASSERT_EQ(unit.AddPropertyListener(kAudioUnitProperty_MaximumFramesPerSlice, &Listener::Proc,
                                       &otherProperty),
              noErr);
    // Without user data the match is on property and procedure. That takes out both bypass
    // entries, while the third, with the same procedure on another property, must survive.
    ASSERT_EQ(unit.RemovePropertyListenerWithoutUserData(kBypass, &Listener::Proc), noErr);
    ASSERT_EQ(unit.SetBypass(true), noErr);
    // 256 differs from the current limit, so the surviving listener has something to hear.
    ASSERT_EQ(unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 256), noErr);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_TRUE(second.heard.empty());
    EXPECT_EQ(otherProperty.heard.size(), 1u);
}

TEST(PropertyListeners, FixedCapacityRefusesOneMoreAndReusesAFreedPlace) {
    HostedUnit unit;
    constexpr std::size_t kFull = kPropertyListenerCapacity;
    // One listener more than fits: the last is refused first and later takes the freed place. The
    // vector gets its full size at once because the unit holds pointers to its elements, which
    // growth would invalidate.
    std::vector<Listener> listeners(kFull + 1);
    constexpr AudioUnitPropertyID kBypass = kAudioUnitProperty_BypassEffect;
    for (std::size_t i = 0; i < kFull; ++i) {
        ASSERT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &listeners[i]), noErr) << i;
    }
    EXPECT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &listeners[kFull]),
              kAudio_MemFullError);
    // The fixed index means this test needs a capacity above 10.
    ASSERT_EQ(unit.RemovePropertyListener(kBypass, &Listener::Proc, &listeners[10]), noErr);
    EXPECT_EQ(unit.AddPropertyListener(kBypass, &Listener::Proc, &listeners[kFull]), noErr);
    ASSERT_EQ(unit.SetBypass(true), noErr);
    std::size_t told = 0;
    // Listener 10 is gone and the late one took its place, so the sum is (kFull - 1) + 1 = kFull
    // notices. A lost or doubled entry would change it.
    for (const Listener& l : listeners) told += l.heard.size();
    EXPECT_EQ(told, kFull);
    EXPECT_TRUE(listeners[10].heard.empty());
    // The table is full again here, so getting the parameter error and not the memory error shows
    // that a null procedure is rejected before the capacity is looked at.
    EXPECT_EQ(unit.AddPropertyListener(kBypass, nullptr, nullptr), kAudio_ParamError);
}

// What a render notification saw.
struct Seen {
    AudioUnitRenderActionFlags flags;
    Float64 sampleTime;
    UInt32 bus;
    UInt32 frames;
    // The first sample is copied during the call, because the same buffer holds other contents
    // before and after the render.
    float firstLeft;
};

struct RenderWatcher {
    std::vector<Seen> seen;
    static OSStatus Proc(void* refCon, AudioUnitRenderActionFlags* flags,
                         const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                         AudioBufferList* ioData) {
        const auto* left = static_cast<const float*>(AudioBufferAt(*ioData, 0).mData);
        static_cast<RenderWatcher*>(refCon)->seen.push_back(
            {*flags, timeStamp->mSampleTime, bus, frames, left == nullptr ? -99.0f : left[0]});
        *flags |= kAudioUnitRenderAction_OutputIsSilence;  // must not reach the next one
        return noErr;
    }
};

TEST(RenderNotifications, CalledBeforeAndAfterEachRenderWithTheirFlags) {
    Session s(7);
    RenderWatcher first, second;
    ASSERT_EQ(s.unit.AddRenderNotify(&RenderWatcher::Proc, &first), noErr);
    ASSERT_EQ(s.unit.AddRenderNotify(&RenderWatcher::Proc, &second), noErr);
    const StereoSamples rendered = s.Render(256);
    // The flags are compared for equality, not for one bit. Each call sets the silence flag after
    // recording, so a leak from the first watcher to the second, or from the call before the
    // render to the one after it, would fail here.
    for (const RenderWatcher* w : {&first, &second}) {
        ASSERT_EQ(w->seen.size(), 2u);
        EXPECT_EQ(w->seen[0].flags, kAudioUnitRenderAction_PreRender);
        EXPECT_EQ(w->seen[1].flags, kAudioUnitRenderAction_PostRender);
        for (const Seen& seen : w->seen) {
            EXPECT_EQ(seen.sampleTime, 0.0);
            EXPECT_EQ(seen.bus, 0u);
            EXPECT_EQ(seen.frames, 256u);
        }
        EXPECT_EQ(w->seen[0].firstLeft, -7.0f) << "before: the host's buffer as it came";
        EXPECT_EQ(w->seen[1].firstLeft, rendered.left[0]) << "after: the rendered output";
    }
    EXPECT_TRUE(SameSamples(rendered, s.Expected(DefaultSettings(), 1, 256)))
        << "a notification changes no sample";

    // The second watcher goes from two calls to four while the first stays at two, so removing one
    // leaves the other with the same procedure in place.
    ASSERT_EQ(s.unit.RemoveRenderNotify(&RenderWatcher::Proc, &first), noErr);
    s.Render(64);
    EXPECT_EQ(first.seen.size(), 2u);
    EXPECT_EQ(second.seen.size(), 4u);
}

TEST(RenderNotifications, AFailedRenderIsReportedAfterwardsWithPostRenderError) {
    Session s(8);
    RenderWatcher watcher;
    ASSERT_EQ(s.unit.AddRenderNotify(&RenderWatcher::Proc, &watcher), noErr);
    // Makes the input fail when the unit pulls from it, so the render has already begun when the
    // error arises. The input's own error code must come back to the host.
    s.input.result = kAudioUnitErr_NoConnection;
    HostBuffers out(2, 64);
    EXPECT_EQ(s.unit.RenderAt(0, 64, out), kAudioUnitErr_NoConnection);
    ASSERT_EQ(watcher.seen.size(), 2u);
    // The call before the render carries no error flag, as the failure has not happened yet.
    // Afterwards the error flag is added to the post-render flag and does not replace it.
    EXPECT_EQ(watcher.seen[0].flags, kAudioUnitRenderAction_PreRender);
    EXPECT_EQ(watcher.seen[1].flags,
              kAudioUnitRenderAction_PostRender | kAudioUnitRenderAction_PostRenderError);
}

TEST(RenderNotifications, TheMomentIsTheUnitsToSayWhateverFlagsTheHostSends) {
    Session s(10);
    RenderWatcher watcher;
    ASSERT_EQ(s.unit.AddRenderNotify(&RenderWatcher::Proc, &watcher), noErr);
    HostBuffers out(2, 64);
    // Render is called directly so that the test chooses the incoming flags. The three that name a
    // moment or an error are dropped and set anew for each call; the silence flag is the host's
    // and stays in both.
    AudioUnitRenderActionFlags flags =
        kAudioUnitRenderAction_PreRender | kAudioUnitRenderAction_PostRender |
        kAudioUnitRenderAction_PostRenderError | kAudioUnitRenderAction_OutputIsSilence;
    AudioTimeStamp timeStamp{};
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    ASSERT_EQ(s.unit.Render(&flags, &timeStamp, 0, 64, out.List()), noErr);
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0].flags,
              kAudioUnitRenderAction_PreRender | kAudioUnitRenderAction_OutputIsSilence);
    EXPECT_EQ(watcher.seen[1].flags,
              kAudioUnitRenderAction_PostRender | kAudioUnitRenderAction_OutputIsSilence)
        << "the host's other flags pass on";
}

TEST(RenderNotifications, ARefusedRequestNotifiesNobody) {
    Session s(9);
    RenderWatcher watcher;
    ASSERT_EQ(s.unit.AddRenderNotify(&RenderWatcher::Proc, &watcher), noErr);
    // The buffers really hold 2048 frames, so only the limit of 1156 can refuse the request. It is
    // turned down before rendering starts, hence not even a pre-render call, unlike a render that
    // fails midway.
    HostBuffers out(2, 2048);
    EXPECT_EQ(s.unit.RenderAt(0, 2048, out), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_TRUE(watcher.seen.empty());
}

TEST(RenderNotifications, FixedCapacityRefusesOneMore) {
    HostedUnit unit;
    constexpr std::size_t kFull = kRenderNotificationCapacity;
    // Sized in full beforehand so that the registered addresses stay valid. Nothing is rendered in
    // this test; only the status codes count.
    std::vector<RenderWatcher> watchers(kFull + 1);
    for (std::size_t i = 0; i < kFull; ++i) {
        ASSERT_EQ(unit.AddRenderNotify(&RenderWatcher::Proc, &watchers[i]), noErr) << i;
    }
    EXPECT_EQ(unit.AddRenderNotify(&RenderWatcher::Proc, &watchers[kFull]), kAudio_MemFullError);
    // Freeing one place lets the refused watcher in, which needs a capacity above 3. The table is
    // then full once more, so the null procedure below must be caught before the capacity check.
    ASSERT_EQ(unit.RemoveRenderNotify(&RenderWatcher::Proc, &watchers[3]), noErr);
    EXPECT_EQ(unit.AddRenderNotify(&RenderWatcher::Proc, &watchers[kFull]), noErr);
    EXPECT_EQ(unit.AddRenderNotify(nullptr, nullptr), kAudio_ParamError);
}

}  // namespace
