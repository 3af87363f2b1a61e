#pragma once

// What the follow mode reads of a CLAP host's transport: play state, position and the current
// bar's start (beats are quarter notes, fixed point with 31 fractional bits), tempo and meter,
// each where its flag says the host gives it. The tempo's change per frame is left out: a ramp
// moves the tempo at the host's next transport, which re-anchors there.

#include "clap_events.h"
#include "engine/host_time.h"

namespace tw3::clap {

inline HostTime hostTimeOf(const clap_event_transport_t& transport) {
    constexpr auto kBeat = static_cast<double>(CLAP_BEATTIME_FACTOR);
    HostTime time;
    time.playing = (transport.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    if ((transport.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        time.hasPosition = true;
        time.position = static_cast<double>(transport.song_pos_beats) / kBeat;
        time.hasBarStart = true;
        time.barStart = static_cast<double>(transport.bar_start) / kBeat;
    }
    if ((transport.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0) {
        time.hasTempo = true;
        time.tempo = transport.tempo;
    }
    if ((transport.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0) {
        time.hasMeter = true;
        time.meterNumerator = static_cast<double>(transport.tsig_num);
        time.meterDenominator = static_cast<double>(transport.tsig_denom);
    }
    return time;
}

}  // namespace tw3::clap
