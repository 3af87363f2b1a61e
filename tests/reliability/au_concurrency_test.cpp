// A host's threads around one Audio Unit: its audio thread renders while its user-interface
// thread sets and reads parameters, asks for their descriptions and value strings (the Count
// description reads the live value), and saves the class-info state. Built with the thread
// sanitizer, any unsynchronised access between the two is a report and fails the test; in
// every build the output must stay finite within -1..1.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <AudioToolbox/AudioUnit.h>
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"
#include "tests/reliability/au_rig.h"

namespace {

using tw3::reliability::AuRig;
using tw3::reliability::firstBadSample;
using tw3::reliability::SettingsWalk;

constexpr UInt32 kSlice = 256;

void editParameters(AuRig& rig, const std::atomic<bool>& done) {
    SettingsWalk walk(0xcafe);
    while (!done.load(std::memory_order_acquire)) {
        const auto id = static_cast<AudioUnitParameterID>(walk.below(tw3::kParameterCount));
        const tw3::NaturalValues natural = tw3::naturalValuesOf(walk.settings());
        rig.unit.SetParameter(id, kAudioUnitScope_Global, 0, natural[id]);
        Float32 value = 0.0f;
        rig.unit.GetParameter(id, kAudioUnitScope_Global, 0, &value);

        AudioUnitParameterInfo info{};
        UInt32 size = sizeof info;
        rig.unit.GetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info,
                             &size);
        if (walk.below(8) == 0) {
            CFArrayRef strings = nullptr;
            size = sizeof strings;
            if (rig.unit.GetProperty(kAudioUnitProperty_ParameterValueStrings,
                                     kAudioUnitScope_Global, id, &strings, &size) == noErr &&
                strings != nullptr) {
                CFRelease(strings);
            }
            CFPropertyListRef state = nullptr;
            size = sizeof state;
            if (rig.unit.GetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                     &state, &size) == noErr) {
                CFRelease(state);
            }
        }
    }
}

TEST(AuConcurrency, RenderWhileAnotherThreadEditsAndSavesTheState) {
    AuRig rig(48000.0, 9);
    std::atomic<bool> done{false};
    std::thread editor(editParameters, std::ref(rig), std::cref(done));
    HostBuffers out(2, kSlice);
    int badSlice = -1;
    for (int slice = 0; slice < 3000 && badSlice < 0; ++slice) {
        if (rig.render(out, kSlice) != noErr || firstBadSample(out.Channel(0), kSlice) ||
            firstBadSample(out.Channel(1), kSlice)) {
            badSlice = slice;
        }
    }
    done.store(true, std::memory_order_release);
    editor.join();
    EXPECT_EQ(badSlice, -1);
}

TEST(AuConcurrency, UnitsOpenAndRenderOnTheirOwnThreads) {
    // Opening takes the SDK's process-wide open lock; several threads open at once.
    std::atomic<int> badSlices{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([t, &badSlices] {
            AuRig rig(44100.0, 20 + t);
            rig.set(0, 60.0f + 30.0f * static_cast<Float32>(t));
            HostBuffers out(2, kSlice);
            for (int slice = 0; slice < 500; ++slice) {
                if (rig.render(out, kSlice) != noErr || firstBadSample(out.Channel(0), kSlice)) {
                    badSlices.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(badSlices.load(), 0);
}

}  // namespace
