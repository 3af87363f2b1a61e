// Renders one fixed schedule of settings through the built Audio Unit, as a host would, and
// writes the samples to a file, so that the renders of two processors (x86-64 natively, aarch64
// under qemu) can be compared bit for bit.
//
//   render_au_schedule OUTPUT
//
// The unit renders single precision only. Beside its output the file carries the click itself in
// double precision, rendered by this processor's engine from the unit's own parameter values,
// rate and seeds: the value the unit's samples are the rounding of, and the one in which a library
// sine's last bit shows. The unit's samples must equal the engine's 80-bit noise render on this
// processor; the program fails if they do not. OUTPUT is written as
// test_support/schedule_render.h describes.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include "ScopedDenormalFlush.h"
#include "au_host/host.h"
#include "engine/clock_engine.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/parameters.h"
#include "test_support/schedule_render.h"

namespace {

// A new rate in the schedule starts a new session, initialised with its own seed; the values are
// natural, as an Audio Unit host sends them.
using tw3::test::ScheduleSegment;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kMaximumSlice = 4096;

// Defaults, odd and single-frame slices, rate changes, the ends of every range, triplets, every
// flavour, values a careless host sends, and a tempo sweep for the tone search. Long decays
// (tempo 40, tuple 0) reach the quiet stretches where the output is the noise alone.
std::vector<ScheduleSegment> schedule() {
    std::vector<ScheduleSegment> segments = {
        {44100.0, {120.0f, 4.0f, 4.0f, 0.0f, 0.5f}, 30000, 512},
        {44100.0, {120.0f, 4.0f, 4.0f, 0.0f, 0.5f}, 6000, 1},
        {48000.0, {160.0f, 16.0f, 4.0f, 1.0f, 0.9f}, 40000, 333},
        {96000.0, {240.0f, 32.0f, 16.0f, 0.0f, 0.0f}, 50000, 4096},
        {22050.0, {40.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 60000, 127},
        {22050.0, {40.0f, 7.0f, 0.0f, 1.0f, 1.0f}, 60000, 1000},
        {44100.0, {114.0f, 24.0f, 9.0f, 1.0f, 0.13f}, 30000, 64},
        {44100.0, {kNaN, 300.0f, -1.0f, kNaN, 1e30f}, 20000, 1000},
        {192000.0, {130.0f, 3.0f, 11.0f, 0.0f, 0.71f}, 40000, 2048},
    };
    for (int step = 0; step <= 40; ++step) {
        const auto tempo = static_cast<float>(40 + 5 * step);
        segments.push_back({44100.0, {tempo, 6.0f, 3.0f, 1.0f, 0.8f}, 3000, 256});
    }
    return segments;
}

struct Render {
    std::vector<double> click;
    std::vector<float> left, right;
};

// Opens a session at `rate`: the unit initialised after the C library's generator is seeded, and
// the reference reset after the same seeding, so that both draw the same dither seeds.
void startSession(HostedUnit& unit, tw3::ClockState& reference, double rate, unsigned seed) {
    unit.Uninitialize();
    if (unit.SetSampleRate(rate) != noErr ||
        unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                         kMaximumSlice) != noErr) {
        throw std::runtime_error("the unit refused the stream settings");
    }
    std::srand(seed);
    if (unit.Initialize() != noErr) throw std::runtime_error("the unit did not initialise");
    std::srand(seed);
    tw3::resetClockState(reference);
}

Render renderSchedule(const std::vector<ScheduleSegment>& segments) {
    HostedUnit unit;
    InputSource input;
    if (!unit.Opened() || unit.ConnectInput(input) != noErr)
        throw std::runtime_error("the unit did not open");

    Render render;
    tw3::ClockState reference{};
    tw3::ClockState referenceDouble{};
    double rate = 0.0;
    unsigned seed = 1;
    Float64 sampleTime = 0.0;
    for (const ScheduleSegment& s : segments) {
        if (s.sampleRate != rate) {
            rate = s.sampleRate;
            startSession(unit, reference, rate, ++seed);
            referenceDouble = reference;
        }
        for (const tw3::ParameterId id : tw3::kParameterIds) {
            const uint32_t i = tw3::indexOf(id);
            unit.SetParameter(i, kAudioUnitScope_Global, 0, s.values[i]);
        }
        // The engine plays what the unit holds, as the unit's render reads it.
        tw3::NaturalValues held{};
        for (const tw3::ParameterId id : tw3::kParameterIds)
            held[tw3::indexOf(id)] = unit.Parameter(tw3::indexOf(id));
        const tw3::ClockSettings settings = tw3::clockSettingsFromNatural(held);
        const double engineRate = tw3::usableSampleRate(rate);

        for (uint32_t done = 0; done < s.frames;) {
            const uint32_t frames = std::min(s.blockSize, s.frames - done);
            HostBuffers out(2, frames);
            if (unit.RenderAt(sampleTime, frames, out) != noErr)
                throw std::runtime_error("a render failed");
            sampleTime += frames;

            std::vector<float> left(frames), right(frames);
            std::vector<double> click(frames), same(frames);
            {
                const ScopedDenormalFlush flush;  // the unit's render mode
                tw3::BlockPlan plan = tw3::planBlock(reference, settings, engineRate);
                tw3::renderClockBlock<tw3::ExtendedNoise>(reference, plan, left.data(),
                                                          right.data(), frames);
                plan = tw3::planBlock(referenceDouble, settings, engineRate);
                tw3::renderClockBlock(referenceDouble, plan, click.data(), same.data(), frames);
            }
            if (std::memcmp(left.data(), out.Channel(0), frames * sizeof(float)) != 0 ||
                std::memcmp(right.data(), out.Channel(1), frames * sizeof(float)) != 0) {
                throw std::runtime_error(
                    "the unit's samples differ from the engine's on this "
                    "processor");
            }
            render.click.insert(render.click.end(), click.begin(), click.end());
            render.left.insert(render.left.end(), out.Channel(0), out.Channel(0) + frames);
            render.right.insert(render.right.end(), out.Channel(1), out.Channel(1) + frames);
            done += frames;
        }
    }
    return render;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_au_schedule OUTPUT\n");
        return 2;
    }
    Render render;
    try {
        render = renderSchedule(schedule());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", BundleDirectory().c_str(), e.what());
        return 1;
    }

    if (!tw3::test::writeScheduleRender(argv[1], render.click, render.click, render.left,
                                        render.right)) {
        std::fprintf(stderr, "writing %s failed\n", argv[1]);
        return 1;
    }
    const auto frames = static_cast<uint32_t>(render.click.size());
    std::printf("%u frames written to %s\n", frames, argv[1]);
    return 0;
}
