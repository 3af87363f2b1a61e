#pragma once

// The engine driven directly, as the unit should drive it: the expected samples of a render.
#include <cstdint>
#include <vector>

#include "ScopedDenormalFlush.h"
#include "engine/clock_engine.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "test_support/stereo_samples.h"

using tw3::test::StereoSamples;

class ReferenceClock {
public:
    // Draws its seeds from the C library's generator, as the unit does: seed it the same way
    // before both resets and the seeds agree.
    void Reset() {
        tw3::resetClockState(mState);
        tw3::resetFollowClock(mFollow);
    }

    // One render call of the unit: rate through the engine's usable range, plan, 80-bit noise,
    // with denormals flushed as the base does around a render.
    void Render(const tw3::ClockSettings& settings, double rate, uint32_t frames,
                StereoSamples& out) {
        const ScopedDenormalFlush flush;
        const tw3::BlockPlan plan = tw3::planBlock(mState, settings, tw3::usableSampleRate(rate));
        std::vector<float> l(frames), r(frames);
        tw3::renderClockBlock<tw3::ExtendedNoise>(mState, plan, l.data(), r.data(), frames);
        out.append(l.data(), r.data(), frames);
    }

    // One render call of the following unit on the host's time `time`, as the unit should make
    // it: the rate through the engine's usable range, the follow clock, 80-bit noise.
    void RenderFollowing(const tw3::ClockSettings& settings, double rate, const tw3::HostTime& time,
                         uint32_t frames, StereoSamples& out) {
        const ScopedDenormalFlush flush;
        std::vector<float> l(frames), r(frames);
        tw3::renderFollowBlock<tw3::ExtendedNoise>(mState, mFollow, settings,
                                                   tw3::usableSampleRate(rate), time, l.data(),
                                                   r.data(), frames);
        out.append(l.data(), r.data(), frames);
    }

private:
    tw3::ClockState mState{};
    tw3::FollowClock mFollow{};
};
