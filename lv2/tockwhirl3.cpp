/*
 * Turns the ports a host connects into blocks of clicks. Connecting only stores pointers; each run
 * reads the connected controls once, plans the block from them and the clock state, then renders
 * it. The clock state carries over from run to run until activation resets it.
 */
#include "lv2/tockwhirl3.h"

#include <algorithm>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/output_dither.h"

namespace tw3::lv2 {

Tockwhirl3::Tockwhirl3(double hostSampleRate) : sampleRate(usableSampleRate(hostSampleRate)) {
    resetClockState(clockState);
}

void Tockwhirl3::connectPort(uint32_t port, void* data) {
    // Control ports are tried first: port 5 gives parameter index 1. A null pointer is stored as
    // it comes and makes run use that control's default.
    if (const std::optional<ParameterId> id = parameterOfPort(port)) {
        controls[tw3::indexOf(*id)] = static_cast<const float*>(data);
        return;
    }
    switch (static_cast<Port>(port)) {
        case Port::outputLeft: outputLeft = static_cast<float*>(data); break;
        case Port::outputRight: outputRight = static_cast<float*>(data); break;
        default: break;  // the inputs are never read
    }
}

void Tockwhirl3::activate() { resetClockState(clockState); }

void Tockwhirl3::run(uint32_t frames) {
    // An unconnected control plays its default, as a host that never touched it would.
    NaturalValues values = naturalDefaults();
    for (const ParameterId id : kParameterIds) {
        if (const float* control = controls[tw3::indexOf(id)]) values[tw3::indexOf(id)] = *control;
    }
    const BlockPlan plan = planBlock(clockState, clockSettingsFromNatural(values), sampleRate);
    if (outputLeft != nullptr && outputRight != nullptr) {
        renderClockBlock<DoubleNoise>(clockState, plan, outputLeft, outputRight, frames);
        return;
    }
    // Reached only when an output is missing. Scratch holds 256 frames, so 600 frames render as
    // 256, 256 and 88, all from the one plan.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(frames - done, kScratchFrames);
        float* left = outputLeft != nullptr ? outputLeft + done : scratchLeft.data();
        float* right = outputRight != nullptr ? outputRight + done : scratchRight.data();
        renderClockBlock<DoubleNoise>(clockState, plan, left, right, piece);
        done += piece;
    }
}

}  // namespace tw3::lv2
