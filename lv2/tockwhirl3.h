#pragma once

// One instance of the click as an LV2 host holds it: the host's port buffers, the sample rate it
// was made for, the engine's running state and what the host has said of its transport.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <array>
#include <cstdint>

#include "engine/block_plan.h"
#include "engine/clock_settings.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"
#include "engine/parameters.h"
#include "lv2/host_transport.h"
#include "lv2/ports.h"

namespace tw3::lv2 {

class Tockwhirl3 {
public:
    Tockwhirl3(double hostSampleRate, const LV2_Feature* const* features);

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
    // Renders the frames from `offset` on: free, or under the host's time.
    void renderStretch(uint32_t offset, uint32_t frames, const ClockSettings& settings,
                       const BlockPlan& plan, bool following);
    void renderFree(const BlockPlan& plan, uint32_t offset, uint32_t frames);
    void renderFollowing(const ClockSettings& settings, uint32_t offset, uint32_t frames);
    // Calls render(left, right, n) on the outputs' frames from `offset` on, a connected channel's
    // own buffer or scratch pieces for an unconnected one.
    template <typename Render>
    void renderToOutputs(uint32_t offset, uint32_t frames, Render render);
    // Takes in the time port's events without rendering, for a run that plays none.
    void readTransportOnly(uint32_t frames);
    // The time port's sequence when it holds an event to read, else none.
    const LV2_Atom_Sequence* eventsToRead() const;
    // A switch port's state; an unconnected one holds its default.
    static bool isOn(const float* toggle, Port port);

    double sampleRate;
    std::array<const float*, kParameterCount> controls{};
    const float* enabledControl = nullptr;
    const float* followControl = nullptr;
    const LV2_Atom_Sequence* timeInput = nullptr;
    const float* inputLeft = nullptr;
    const float* inputRight = nullptr;
    float* outputLeft = nullptr;
    float* outputRight = nullptr;
    ClockState clockState{};
    // The clock as the activation started it. Enabling again restarts from here: a reset on the
    // audio thread could not draw new noise seeds, since the C library's generator takes a lock.
    ClockState startState{};
    FollowClock follow{};
    HostTransport transport;
    bool disabled = false;     // the last run passed the input through
    bool wasFollowing = true;  // the last run's Follow host
    // The engine gets the host's position at the next stretch: an event just came, or the
    // clock starts again (out of bypass, Follow host switched on) and must find its place.
    bool positionDue = false;
    std::array<float, kScratchFrames> scratchLeft{};
    std::array<float, kScratchFrames> scratchRight{};
};

}  // namespace tw3::lv2
