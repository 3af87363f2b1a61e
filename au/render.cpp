// One render slice: the parameters and the rate read once, the block planned, the click written
// to both output channels. The input is not read.
#include "au/clock_settings_from_parameters.h"
#include "au/parameters.h"
#include "au/tockwhirl3.h"
#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/output_dither.h"

OSStatus Tockwhirl3::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&,
                                        AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
    const double sampleRate = tw3::usableSampleRate(GetSampleRate());
    ParameterValues values{};
    values.tempo = AUEffectBase::GetParameter(kParamTempo);
    values.count = AUEffectBase::GetParameter(kParamCount);
    values.tuple = AUEffectBase::GetParameter(kParamTuple);
    values.triplet = AUEffectBase::GetParameter(kParamTriplet);
    values.flavor = AUEffectBase::GetParameter(kParamFlavor);

    const tw3::ClockSettings settings = ClockSettingsFromParameters(values);
    const tw3::BlockPlan plan = tw3::planBlock(mClock, settings, sampleRate);
    auto* left = static_cast<float*>(AudioBufferAt(outBuffer, 0).mData);
    auto* right = static_cast<float*>(AudioBufferAt(outBuffer, 1).mData);
    tw3::renderClockBlock<tw3::ExtendedNoise>(mClock, plan, left, right, inFramesToProcess);
    return noErr;
}
