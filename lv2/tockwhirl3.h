#pragma once

// One instance of the click as an LV2 host holds it: the host's port buffers, the sample rate it
// was made for, and the engine's running state.

#include <array>
#include <cstdint>

#include "engine/clock_state.h"
#include "engine/parameters.h"
#include "lv2/ports.h"

namespace tw3::lv2 {

class Tockwhirl3 {
public:
    explicit Tockwhirl3(double hostSampleRate);

    void connectPort(uint32_t port, void* data);  // [audio thread]
    void activate();                              // [main thread]
    void run(uint32_t frames);                    // [audio thread]

private:
    // A channel whose output port the host left unconnected is rendered here, a piece at a time,
    // so that the other channel still gets its click and the clock keeps time.
    static constexpr uint32_t kScratchFrames = 256;

    // Disabled: each connected output gets its input bit for bit (silence for an unconnected
    // input); the clock stands still.
    void passInputThrough(uint32_t frames);
    void renderClock(uint32_t frames);

    double sampleRate;
    std::array<const float*, kParameterCount> controls{};
    const float* enabledControl = nullptr;
    const float* inputLeft = nullptr;
    const float* inputRight = nullptr;
    float* outputLeft = nullptr;
    float* outputRight = nullptr;
    ClockState clockState{};
    // The clock as the activation started it. Enabling again restarts from here: a reset on the
    // audio thread could not draw new noise seeds, since the C library's generator takes a lock.
    ClockState startState{};
    bool disabled = false;  // the last run passed the input through
    std::array<float, kScratchFrames> scratchLeft{};
    std::array<float, kScratchFrames> scratchRight{};
};

}  // namespace tw3::lv2
