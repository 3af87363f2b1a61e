#pragma once

// A unit opened, fed by an input callback and initialised, beside a reference engine that was
// reset with the same seeds; renders advance the host's sample time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>

#include "au_host/host.h"
#include "au_host/reference_clock.h"

inline constexpr double kDefaultRate = 44100.0;

// The registrations the unit promises to hold at once (README, AUBase); one more is refused.
inline constexpr std::size_t kPropertyListenerCapacity = 64;
inline constexpr std::size_t kRenderNotificationCapacity = 16;

inline tw3::ClockSettings DefaultSettings() { return tw3::ClockSettings{120, 4, 4.0, false, 0.5}; }

// The value the C library's generator gives as its draw number `index` after `seed` (it reseeds
// the generator). The unit draws its dither seeds from the same generator, so whether it drew
// shows in the next value a test draws. Take that value before calling this.
inline int DrawAfterSeed(unsigned seed, int index) {
    std::srand(seed);
    int value = 0;
    for (int i = 0; i <= index; ++i) value = std::rand();
    return value;
}

struct Session {
    HostedUnit unit;
    InputSource input;
    ReferenceClock reference;
    Float64 sampleTime = 0.0;

    explicit Session(unsigned seed = 1, bool initialise = true) {
        if (unit.ConnectInput(input) != noErr) throw std::runtime_error("no input connection");
        if (initialise) Initialise(seed);
    }

    void Initialise(unsigned seed) {
        std::srand(seed);
        if (unit.Initialize() != noErr) throw std::runtime_error("initialise failed");
        std::srand(seed);
        reference.Reset();
    }

    // One render request of `frames` frames at the current sample time.
    StereoSamples Render(UInt32 frames) {
        HostBuffers out(2, frames, -7.0f);
        const OSStatus result = unit.RenderAt(sampleTime, frames, out);
        EXPECT_EQ(result, noErr);
        sampleTime += frames;
        StereoSamples s;
        s.append(out.Channel(0), out.Channel(1), frames);
        return s;
    }

    StereoSamples RenderBlocks(UInt32 blocks, UInt32 frames) {
        StereoSamples all;
        for (UInt32 b = 0; b < blocks; ++b) {
            const StereoSamples s = Render(frames);
            all.append(s.left.data(), s.right.data(), frames);
        }
        return all;
    }

    StereoSamples Expected(const tw3::ClockSettings& settings, UInt32 blocks, UInt32 frames,
                           double rate = kDefaultRate) {
        StereoSamples all;
        for (UInt32 b = 0; b < blocks; ++b) reference.Render(settings, rate, frames, all);
        return all;
    }
};

inline ::testing::AssertionResult SameSamples(const StereoSamples& actual,
                                              const StereoSamples& expected) {
    if (actual.left.size() != expected.left.size()) {
        return ::testing::AssertionFailure()
               << "lengths " << actual.left.size() << " and " << expected.left.size();
    }
    for (std::size_t i = 0; i < actual.left.size(); ++i) {
        if (std::memcmp(&actual.left[i], &expected.left[i], sizeof(float)) != 0 ||
            std::memcmp(&actual.right[i], &expected.right[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << "frame " << i << ": " << actual.left[i] << "/" << actual.right[i]
                   << " expected " << expected.left[i] << "/" << expected.right[i];
        }
    }
    return ::testing::AssertionSuccess();
}
