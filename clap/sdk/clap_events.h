#pragma once

// Events: the header every event begins with, the core event types a plug-in without notes
// meets (parameter values, modulations and gestures, transport, and the note and MIDI layouts for
// the layout checks), and the input and output lists of a process or flush call.

#include "clap_base.h"

typedef struct clap_event_header {
    uint32_t size;      // of the whole event, header included
    uint32_t time;      // frame offset within the block
    uint16_t space_id;  // events of other spaces than the core one are not ours to read
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;
CLAP_PIN(clap_event_header_t, 16, 16, 16, 4, 4, 4);
CLAP_AT(clap_event_header_t, space_id, 8, 8, 8);
CLAP_AT(clap_event_header_t, type, 10, 10, 10);
CLAP_AT(clap_event_header_t, flags, 12, 12, 12);

#define CLAP_CORE_EVENT_SPACE_ID 0

enum clap_event_flags {
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

enum {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

typedef struct clap_event_note {
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
} clap_event_note_t;
CLAP_PIN(clap_event_note_t, 40, 36, 40, 8, 4, 8);
CLAP_AT(clap_event_note_t, key, 24, 24, 24);
CLAP_AT(clap_event_note_t, velocity, 32, 28, 32);

// A parameter's new plain value from `header.time` on. note_id, port_index, channel and key
// address one voice (-1: every one); a plug-in without voices reads none of them.
typedef struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;
CLAP_PIN(clap_event_param_value_t, 56, 44, 48, 8, 4, 8);
CLAP_AT(clap_event_param_value_t, param_id, 16, 16, 16);
CLAP_AT(clap_event_param_value_t, cookie, 24, 20, 20);
CLAP_AT(clap_event_param_value_t, note_id, 32, 24, 24);
CLAP_AT(clap_event_param_value_t, port_index, 36, 28, 28);
CLAP_AT(clap_event_param_value_t, channel, 38, 30, 30);
CLAP_AT(clap_event_param_value_t, key, 40, 32, 32);
CLAP_AT(clap_event_param_value_t, value, 48, 36, 40);

typedef struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;
CLAP_PIN(clap_event_param_mod_t, 56, 44, 48, 8, 4, 8);
CLAP_AT(clap_event_param_mod_t, amount, 48, 36, 40);

typedef struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;
CLAP_PIN(clap_event_param_gesture_t, 20, 20, 20, 4, 4, 4);

enum clap_transport_flags {
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

// The host's transport at the block's first frame (clap_process.transport), or from
// `header.time` on (a transport event in the block's input list).
typedef struct clap_event_transport {
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;      // beats per minute
    double tempo_inc;  // tempo change per frame, until the next transport event
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;  // the current bar's first beat
    int32_t bar_number;       // the bar at song position 0 is bar 0
    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;
CLAP_PIN(clap_event_transport_t, 104, 100, 104, 8, 4, 8);
CLAP_AT(clap_event_transport_t, flags, 16, 16, 16);
CLAP_AT(clap_event_transport_t, song_pos_beats, 24, 20, 24);
CLAP_AT(clap_event_transport_t, song_pos_seconds, 32, 28, 32);
CLAP_AT(clap_event_transport_t, tempo, 40, 36, 40);
CLAP_AT(clap_event_transport_t, tempo_inc, 48, 44, 48);
CLAP_AT(clap_event_transport_t, loop_start_beats, 56, 52, 56);
CLAP_AT(clap_event_transport_t, loop_end_seconds, 80, 76, 80);
CLAP_AT(clap_event_transport_t, bar_start, 88, 84, 88);
CLAP_AT(clap_event_transport_t, bar_number, 96, 92, 96);
CLAP_AT(clap_event_transport_t, tsig_num, 100, 96, 100);
CLAP_AT(clap_event_transport_t, tsig_denom, 102, 98, 102);

typedef struct clap_event_midi {
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;
CLAP_PIN(clap_event_midi_t, 24, 24, 24, 4, 4, 4);
CLAP_AT(clap_event_midi_t, data, 18, 18, 18);

// The block's input events, sorted by time; each is owned by the list.
typedef struct clap_input_events clap_input_events_t;
struct clap_input_events {
    void* ctx;  // the host's
    uint32_t(CLAP_ABI* size)(const clap_input_events_t* list);
    const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events_t* list, uint32_t index);
};
CLAP_PIN(clap_input_events_t, 24, 12, 12, 8, 4, 4);
CLAP_AT(clap_input_events_t, get, 16, 8, 8);

// Where a plug-in's own events go; the host copies each one. False: it could not take it.
typedef struct clap_output_events clap_output_events_t;
struct clap_output_events {
    void* ctx;  // the host's
    bool(CLAP_ABI* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};
CLAP_PIN(clap_output_events_t, 16, 8, 8, 8, 4, 4);
