#pragma once

// One process call: its frames, the transport at its first frame, the audio ports' buffers and
// the event lists. Every pointer in it is valid during the call only.

#include "clap_events.h"

typedef struct clap_audio_buffer {
    float** data32;  // one of data32 and data64 is set
    double** data64;
    uint32_t channel_count;
    uint32_t latency;        // of the host's interface
    uint64_t constant_mask;  // bit c: channel c holds one value throughout (a hint)
} clap_audio_buffer_t;
CLAP_PIN(clap_audio_buffer_t, 32, 24, 24, 8, 4, 8);
CLAP_AT(clap_audio_buffer_t, data64, 8, 4, 4);
CLAP_AT(clap_audio_buffer_t, channel_count, 16, 8, 8);
CLAP_AT(clap_audio_buffer_t, latency, 20, 12, 12);
CLAP_AT(clap_audio_buffer_t, constant_mask, 24, 16, 16);

typedef struct clap_process {
    int64_t steady_time;  // a frame counter, -1 where the host has none; not a song position
    uint32_t frames_count;
    const clap_event_transport_t* transport;  // null: a free-running host, no transport events
    const clap_audio_buffer_t* audio_inputs;  // one per input port, in port order
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;
CLAP_PIN(clap_process_t, 64, 40, 40, 8, 4, 8);
CLAP_AT(clap_process_t, frames_count, 8, 8, 8);
CLAP_AT(clap_process_t, transport, 16, 12, 12);
CLAP_AT(clap_process_t, audio_inputs, 24, 16, 16);
CLAP_AT(clap_process_t, audio_outputs, 32, 20, 20);
CLAP_AT(clap_process_t, audio_inputs_count, 40, 24, 24);
CLAP_AT(clap_process_t, audio_outputs_count, 44, 28, 28);
CLAP_AT(clap_process_t, in_events, 48, 32, 32);
CLAP_AT(clap_process_t, out_events, 56, 36, 36);

typedef int32_t clap_process_status;
enum {
    CLAP_PROCESS_ERROR = 0,  // the output is discarded
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};
