// One render slice: the parameters and the rate read once, the block planned, the click written
// to both output channels. The input is not read. The following unit asks the host for its
// musical time once per render, before the first slice, and plays on it while Follow host is on.
#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/output_dither.h"
#include "engine/switch_parameters.h"
#include "parameters.h"
#include "tockwhirl3.h"

// Builds the host's musical time from up to three callbacks, each filling its own part of an
// emptied record, so nothing from an earlier render is kept. The result is true when at least one
// callback succeeded.
bool Tockwhirl3::ReadHostTime(tw3::HostTime& time) const {
    const HostCallbackInfo& host = GetHostCallbackInfo();
    bool answered = false;
    time = tw3::HostTime{};

    Boolean playing = 0;
    // The older transport procedure is asked only when the newer one is null, not when the newer
    // one returns an error.
    if (host.transportStateProc2 != nullptr) {
        Boolean recording = 0;
        Boolean changed = 0;
        Boolean cycling = 0;
        Float64 sample = 0.0;
        Float64 cycleStart = 0.0;
        Float64 cycleEnd = 0.0;
        if (host.transportStateProc2(host.hostUserData, &playing, &recording, &changed, &sample,
                                     &cycling, &cycleStart, &cycleEnd) == noErr) {
            answered = true;
            time.playing = playing != 0;
        }
    } else if (host.transportStateProc != nullptr) {
        Boolean changed = 0;
        Boolean cycling = 0;
        Float64 sample = 0.0;
        Float64 cycleStart = 0.0;
        Float64 cycleEnd = 0.0;
        if (host.transportStateProc(host.hostUserData, &playing, &changed, &sample, &cycling,
                                    &cycleStart, &cycleEnd) == noErr) {
            answered = true;
            time.playing = playing != 0;
        }
    }

    if (host.beatAndTempoProc != nullptr) {
        Float64 beat = 0.0;
        Float64 tempo = 0.0;
        if (host.beatAndTempoProc(host.hostUserData, &beat, &tempo) == noErr) {
            // A host without a transport procedure that tells a position is playing.
            if (!answered) time.playing = true;
            // Set only after the test above, which must still see whether the transport procedure
            // answered.
            answered = true;
            time.hasPosition = true;
            time.position = beat;
            time.hasTempo = true;
            time.tempo = tempo;
        }
    }

    if (host.musicalTimeLocationProc != nullptr) {
        UInt32 toNextBeat = 0;
        Float32 numerator = 0.0f;
        UInt32 denominator = 0;
        Float64 downBeat = 0.0;
        if (host.musicalTimeLocationProc(host.hostUserData, &toNextBeat, &numerator, &denominator,
                                         &downBeat) == noErr) {
            answered = true;
            time.hasMeter = true;
            time.meterNumerator = static_cast<double>(numerator);
            time.meterDenominator = static_cast<double>(denominator);
            // A bar start has meaning only next to a position in the same beats, so this block
            // must follow the beat and tempo call. With beat 9.5 and down beat 8.0 the host is 1.5
            // beats into its bar.
            time.hasBarStart = time.hasPosition;
            time.barStart = downBeat;
        }
    }
    return answered;
}

// Clears the flag before asking, so a render with the switch off cannot play on the time of an
// earlier one. The time must be read before the base class renders, because ProcessBufferLists
// uses it for its slices.
OSStatus Tockwhirl3::Render(AudioUnitRenderActionFlags& ioActionFlags,
                            const AudioTimeStamp& inTimeStamp, UInt32 inNumberFrames) {
    mHostGaveTime = false;
    if (mFollows && tw3::switchIsOn(tw3::SwitchId::followHost,
                                    AUEffectBase::GetParameter(tw3::au::kFollowHostParameterId))) {
        mHostGaveTime = ReadHostTime(mSliceTime);
    }
    return AUEffectBase::Render(ioActionFlags, inTimeStamp, inNumberFrames);
}

OSStatus Tockwhirl3::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&,
                                        AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
    // Rate and parameters are read afresh for each slice, so a change made between two slices is
    // heard from the start of the second.
    const double sampleRate = tw3::usableSampleRate(GetSampleRate());
    tw3::NaturalValues values{};
    for (const tw3::ParameterId id : tw3::kParameterIds)
        values[tw3::indexOf(id)] = AUEffectBase::GetParameter(tw3::au::parameterIdOf(id));

    const tw3::ClockSettings settings = tw3::clockSettingsFromNatural(values);
    auto* left = static_cast<float*>(AudioBufferAt(outBuffer, 0).mData);
    auto* right = static_cast<float*>(AudioBufferAt(outBuffer, 1).mData);
    if (mHostGaveTime) {
        tw3::renderFollowBlock<tw3::ExtendedNoise>(mClock, mFollow, settings, sampleRate,
                                                   mSliceTime, left, right, inFramesToProcess);
        // A later slice of this render runs on from here.
        mSliceTime.hasPosition = false;
        // Playing state, tempo and meter stay valid for the whole render, but position and bar
        // start belong to its first frame. If they were kept, a second slice starting at frame 128
        // would jump back to the beat of frame 0.
        mSliceTime.hasBarStart = false;
        return noErr;
    }
    const tw3::BlockPlan plan = tw3::planBlock(mClock, settings, sampleRate);
    tw3::renderClockBlock<tw3::ExtendedNoise>(mClock, plan, left, right, inFramesToProcess);
    return noErr;
}
