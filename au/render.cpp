// One render slice: the parameters and the rate read once, the block planned, the click written
// to both output channels. The input is not read.
#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/output_dither.h"
#include "parameters.h"
#include "tockwhirl3.h"

OSStatus Tockwhirl3::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&,
                                        AudioBufferList& outBuffer, UInt32 inFramesToProcess) {
    const double sampleRate = tw3::usableSampleRate(GetSampleRate());
    tw3::NaturalValues values{};
    for (const tw3::ParameterId id : tw3::kParameterIds)
        values[tw3::indexOf(id)] = AUEffectBase::GetParameter(tw3::au::parameterIdOf(id));

    const tw3::ClockSettings settings = tw3::clockSettingsFromNatural(values);
    const tw3::BlockPlan plan = tw3::planBlock(mClock, settings, sampleRate);
    auto* left = static_cast<float*>(AudioBufferAt(outBuffer, 0).mData);
    auto* right = static_cast<float*>(AudioBufferAt(outBuffer, 1).mData);
    tw3::renderClockBlock<tw3::ExtendedNoise>(mClock, plan, left, right, inFramesToProcess);
    return noErr;
}
