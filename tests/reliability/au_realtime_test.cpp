// The Audio Unit's render requests, as the audio thread makes them: thousands of slices of every
// length up to the largest, with parameter automation written on the audio thread and scheduled
// ramps splitting the slices, from the first request after initialising and after a reset on.
// No allocation, no free, no lock, and every sample finite within -1..1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "reliability/realtime_counters.h"
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"
#include "tests/reliability/au_rig.h"

namespace {

using tw3::realtime::CountingScope;
using tw3::realtime::Counts;
using tw3::reliability::AuRig;
using tw3::reliability::firstBadSample;
using tw3::reliability::kAuMaxFrames;
using tw3::reliability::SettingsWalk;

constexpr std::array<UInt32, 9> kSliceSizes = {0, 1, 2, 7, 64, 333, 512, 1024, kAuMaxFrames};
constexpr std::array<Float64, 5> kSampleRates = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};

// A value in natural units, now and then what a careless host sends.
Float32 automationValue(SettingsWalk& walk, AudioUnitParameterID id) {
    constexpr Float32 kOdd[] = {-3.0f, 1e6f, std::numeric_limits<Float32>::quiet_NaN(),
                                std::numeric_limits<Float32>::infinity(), 33.5f};
    if (walk.below(20) == 0) return kOdd[walk.below(5)];
    tw3::NaturalValues natural = tw3::naturalValuesOf(walk.settings());
    natural[tw3::indexOf(tw3::ParameterId::tempo)] += 0.5f;  // a tempo the unit truncates
    return natural[id];
}

bool soundOutput(HostBuffers& out, UInt32 frames) {
    return !firstBadSample(out.Channel(0), frames) && !firstBadSample(out.Channel(1), frames);
}

TEST(AuRealtime, CountersSeeTheAllocationsOfOpeningAUnit) {
    // Opening allocates the unit and its elements inside the bundle; seen here, the zero
    // below means something.
    CountingScope scope;
    HostedUnit unit;
    EXPECT_GE(scope.counts().allocations, 1u);
}

TEST(AuRealtime, RenderRequestsAtChangingParametersTouchNoHeapAndNoLock) {
    SettingsWalk walk(0xa0);
    HostBuffers out(2, kAuMaxFrames);
    for (Float64 rate : kSampleRates) {
        AuRig rig(rate, 3);
        AudioUnitParameterEvent ramp{};
        ramp.scope = kAudioUnitScope_Global;
        ramp.eventType = kParameterEvent_Ramped;
        Counts counts;
        int badSlice = -1;
        {
            CountingScope scope;
            for (int slice = 0; slice < 2000 && badSlice < 0; ++slice) {
                rig.set(0, automationValue(walk, 0));
                for (AudioUnitParameterID id = 1; id < tw3::kParameterCount; ++id) {
                    if (walk.below(3) == 0) rig.set(id, automationValue(walk, id));
                }
                const UInt32 frames = kSliceSizes[walk.below(kSliceSizes.size())];
                if (walk.below(4) == 0 && frames > 1) {
                    ramp.parameter = walk.below(tw3::kParameterCount);
                    ramp.eventValues.ramp = {static_cast<SInt32>(walk.below(frames)),
                                             walk.below(frames) + 1,
                                             automationValue(walk, ramp.parameter),
                                             automationValue(walk, ramp.parameter)};
                    rig.unit.ScheduleParameters(&ramp, 1);
                }
                if (rig.render(out, frames) != noErr || !soundOutput(out, frames)) badSlice = slice;
            }
            counts = scope.counts();
        }
        EXPECT_EQ(badSlice, -1) << rate << " Hz";
        EXPECT_EQ(counts, tw3::realtime::Counts{}) << rate << " Hz";
    }
}

TEST(AuRealtime, FirstRequestAfterInitialiseAndAfterResetTouchesNoHeapAndNoLock) {
    HostBuffers out(2, kAuMaxFrames);
    for (Float64 rate : kSampleRates) {
        AuRig rig(rate, 5);
        for (int round = 0; round < 2; ++round) {
            if (round == 1) rig.unit.Reset(kAudioUnitScope_Global, 0);
            CountingScope scope;
            const OSStatus result = rig.render(out, kAuMaxFrames);
            const Counts counts = scope.counts();
            EXPECT_EQ(result, noErr);
            EXPECT_TRUE(soundOutput(out, kAuMaxFrames)) << rate << " Hz, round " << round;
            EXPECT_TRUE(counts.clean())
                << rate << " Hz, round " << round << ": " << counts.allocations << " allocations, "
                << counts.frees << " frees, " << counts.locks << " locks";
        }
    }
}

}  // namespace
