#include "lv2/tockwhirl3.h"

#include <algorithm>
#include <cstring>

#include "engine/block_plan.h"
#include "engine/clock_limits.h"
#include "engine/natural_parameters.h"
#include "engine/output_dither.h"

namespace tw3::lv2 {

Tockwhirl3::Tockwhirl3(double hostSampleRate) : sampleRate(usableSampleRate(hostSampleRate)) {
    resetClockState(clockState);
    startState = clockState;
}

void Tockwhirl3::connectPort(uint32_t port, void* data) {
    if (const std::optional<ParameterId> id = parameterOfPort(port)) {
        controls[tw3::indexOf(*id)] = static_cast<const float*>(data);
        return;
    }
    switch (static_cast<Port>(port)) {
        case Port::inputLeft: inputLeft = static_cast<const float*>(data); break;
        case Port::inputRight: inputRight = static_cast<const float*>(data); break;
        case Port::outputLeft: outputLeft = static_cast<float*>(data); break;
        case Port::outputRight: outputRight = static_cast<float*>(data); break;
        case Port::enabled: enabledControl = static_cast<const float*>(data); break;
        default: break;  // past the last port: nothing to connect
    }
}

void Tockwhirl3::activate() {
    resetClockState(clockState);
    startState = clockState;
    disabled = false;
}

void Tockwhirl3::run(uint32_t frames) {
    const bool enabled =
        enabledControl == nullptr || toggleIsOn(*enabledControl, initialOf(Port::enabled));
    if (!enabled) {
        passInputThrough(frames);
        disabled = true;
        return;
    }
    if (disabled) {
        clockState = startState;  // the count starts afresh, as at the activation
        disabled = false;
    }
    renderClock(frames);
}

void Tockwhirl3::passInputThrough(uint32_t frames) {
    const auto pass = [frames](const float* input, float* output) {
        if (output == nullptr || input == output) return;  // in place: already there
        if (input == nullptr) {
            std::fill(output, output + frames, 0.0f);
        } else {
            std::memmove(output, input, frames * sizeof(float));
        }
    };
    pass(inputLeft, outputLeft);
    pass(inputRight, outputRight);
}

void Tockwhirl3::renderClock(uint32_t frames) {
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
    for (uint32_t done = 0; done < frames;) {
        const uint32_t piece = std::min(frames - done, kScratchFrames);
        float* left = outputLeft != nullptr ? outputLeft + done : scratchLeft.data();
        float* right = outputRight != nullptr ? outputRight + done : scratchRight.data();
        renderClockBlock<DoubleNoise>(clockState, plan, left, right, piece);
        done += piece;
    }
}

}  // namespace tw3::lv2
