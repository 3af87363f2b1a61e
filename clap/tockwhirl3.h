#pragma once

// The click as a CLAP host holds it: one instance behind a clap_plugin_t, with a stereo input
// (read only to pass it through under Bypass) and a stereo output, seven parameters in plain
// values, the VST 3's saved state, and a process call that plays the engine, free or following
// the host's transport, splitting the block at every event's frame.

#include <array>
#include <atomic>
#include <cstdint>

#include "clap/parameters.h"
#include "clap_extensions.h"
#include "clap_plugin.h"
#include "engine/clock_state.h"
#include "engine/follow_clock.h"
#include "engine/host_time.h"

namespace tw3::clap {

class Tockwhirl3 {
public:
    explicit Tockwhirl3(const clap_host_t* host);
    Tockwhirl3(const Tockwhirl3&) = delete;
    Tockwhirl3& operator=(const Tockwhirl3&) = delete;

    const clap_plugin_t* plugin() const { return &clapPlugin; }
    // The instance behind a plug-in pointer a host hands back; null for a foreign one.
    static Tockwhirl3* of(const clap_plugin_t* plugin);

    bool init();                                                               // [main thread]
    void destroy();                                                            // [main thread]
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);  // [main thread]
    void deactivate();                                                         // [main thread]
    bool startProcessing();                                                    // [audio thread]
    void stopProcessing();                                                     // [audio thread]
    void reset();                                                              // [audio thread]
    clap_process_status process(const clap_process_t& block);                  // [audio thread]

    // params
    bool paramInfo(uint32_t index, clap_param_info_t* info) const;  // [main thread]
    bool paramValue(clap_id id, double* value) const;               // [main thread]
    // [active ? audio thread : main thread]
    void flush(const clap_input_events_t* events);

    // state
    bool save(const clap_ostream_t& stream);  // [main thread]
    bool load(const clap_istream_t& stream);  // [main thread]

private:
    ~Tockwhirl3() = default;  // only destroy() deletes it

    // Tells the host's log, once, of a main-thread call that its thread check places elsewhere.
    void expectMainThread(const char* call);
    // A parameter's value or the host's transport from the event's frame on.
    void apply(const clap_event_header_t& event, HeldValues& current, HostTime* time);
    // Renders frames [from, to) of the block at the held values: under the host's time (null:
    // the host gives none) where Follow host is on, else free.
    void renderSlice(const clap_process_t& block, const HeldValues& current, HostTime* time,
                     uint32_t from, uint32_t to);
    void restartClock();

    clap_plugin_t clapPlugin;
    const clap_host_t* host;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_log_t* log = nullptr;
    bool warnedOfThread = false;

    // Written by the host's events on the audio thread and by a state load on the main thread
    // (Qtractor loads while the instance is active). Each value stands alone: relaxed order.
    std::array<std::atomic<float>, kHostParameterCount> values;

    // The audio thread's own.
    ClockState clock{};
    ClockState restart{};  // the clock as the activation reset it, for a reset without a lock
    FollowClock follow{};
    bool bypassed = false;
    double sampleRate = 44100.0;
    bool active = false;
};

}  // namespace tw3::clap
