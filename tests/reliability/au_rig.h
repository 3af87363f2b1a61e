#pragma once

// The Audio Unit as a host runs it: the bundle opened through its Component Manager entry (the
// Audio Unit suite's host in tests/au), its input fed by a callback, initialised at a sample rate
// and a largest slice, and rendered at an advancing sample time.
#include <cstdlib>
#include <stdexcept>

#include "au_host/host.h"

namespace tw3::reliability {

inline constexpr UInt32 kAuMaxFrames = 4096;

struct AuRig {
    HostedUnit unit;
    InputSource input;
    Float64 sampleTime = 0.0;

    // `seed` goes to the C library's generator just before the unit draws its dither seeds.
    AuRig(Float64 rate, unsigned seed) {
        if (unit.ConnectInput(input) != noErr) throw std::runtime_error("no input connection");
        if (unit.SetSampleRate(rate) != noErr) throw std::runtime_error("sample rate refused");
        if (unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                             kAuMaxFrames) != noErr) {
            throw std::runtime_error("largest slice refused");
        }
        std::srand(seed);
        if (unit.Initialize() != noErr) throw std::runtime_error("initialise failed");
    }

    void set(AudioUnitParameterID id, Float32 value) {
        unit.SetParameter(id, kAudioUnitScope_Global, 0, value);
    }

    // One render request at the next sample time. The unit sets each buffer's byte size to what
    // it wrote, so like any host this hands over the whole buffer again every time.
    OSStatus render(HostBuffers& out, UInt32 frames) {
        for (UInt32 c = 0; c < out.List()->mNumberBuffers; ++c) {
            AudioBufferAt(*out.List(), c).mDataByteSize =
                static_cast<UInt32>(out.Samples(c).size() * sizeof(float));
        }
        const OSStatus result = unit.RenderAt(sampleTime, frames, out);
        sampleTime += frames;
        return result;
    }
};

}  // namespace tw3::reliability
