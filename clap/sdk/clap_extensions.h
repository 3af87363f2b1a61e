#pragma once

// The plug-in extensions a stereo effect with parameters and a saved state offers (audio ports,
// parameters, state, latency, tail), the streams a state travels through, and the host's side of
// each where the plug-in may call it.

#include "clap_plugin.h"

// Audio ports.
#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

enum {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,  // at most one a direction, at index 0
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

typedef struct clap_audio_port_info {
    clap_id id;  // stable; may repeat between the directions
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;  // CLAP_PORT_STEREO, ...; null or "" for unspecified
    clap_id in_place_pair;  // the port of the other direction that may share its buffer
} clap_audio_port_info_t;
CLAP_PIN(clap_audio_port_info_t, 288, 276, 276, 8, 4, 4);
CLAP_AT(clap_audio_port_info_t, name, 4, 4, 4);
CLAP_AT(clap_audio_port_info_t, flags, 260, 260, 260);
CLAP_AT(clap_audio_port_info_t, channel_count, 264, 264, 264);
CLAP_AT(clap_audio_port_info_t, port_type, 272, 268, 268);
CLAP_AT(clap_audio_port_info_t, in_place_pair, 280, 272, 272);

typedef struct clap_plugin_audio_ports {
    uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);  // [main-thread]
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index,        // [main-thread]
                        bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;
CLAP_PIN(clap_plugin_audio_ports_t, 16, 8, 8, 8, 4, 4);

typedef struct clap_host_audio_ports {
    bool(CLAP_ABI* is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;
CLAP_PIN(clap_host_audio_ports_t, 16, 8, 8, 8, 4, 4);

// Parameters, in plain values.
#define CLAP_EXT_PARAMS "clap.params"

enum {
    CLAP_PARAM_IS_STEPPED = 1 << 0,  // whole values only
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,  // the plug-in's own bypass; stepped
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,  // stepped, with a text for every value
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info {
    clap_id id;  // stable for good: projects keep it
    clap_param_info_flags flags;
    void* cookie;  // handed back in events for a quick look-up, or null
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];  // "/"-separated group, may be ""
    double min_value;             // plain values, finite
    double max_value;
    double default_value;
} clap_param_info_t;
CLAP_PIN(clap_param_info_t, 1320, 1316, 1320, 8, 4, 8);
CLAP_AT(clap_param_info_t, flags, 4, 4, 4);
CLAP_AT(clap_param_info_t, cookie, 8, 8, 8);
CLAP_AT(clap_param_info_t, name, 16, 12, 12);
CLAP_AT(clap_param_info_t, module, 272, 268, 268);
CLAP_AT(clap_param_info_t, min_value, 1296, 1292, 1296);
CLAP_AT(clap_param_info_t, max_value, 1304, 1300, 1304);
CLAP_AT(clap_param_info_t, default_value, 1312, 1308, 1312);

typedef struct clap_plugin_params {
    uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);  // [main-thread]
    bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, uint32_t param_index,
                             clap_param_info_t* param_info);  // [main-thread]
    bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id,
                              double* out_value);  // [main-thread]
    bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value,
                                  char* out_buffer, uint32_t out_buffer_capacity);  // [main-thread]
    bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id,
                                  const char* param_value_text,
                                  double* out_value);  // [main-thread]
    // The events applied without audio; never at once with process.
    // [active ? audio-thread : main-thread]
    void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                          const clap_output_events_t* out);
} clap_plugin_params_t;
CLAP_PIN(clap_plugin_params_t, 48, 24, 24, 8, 4, 4);
CLAP_AT(clap_plugin_params_t, text_to_value, 32, 16, 16);
CLAP_AT(clap_plugin_params_t, flush, 40, 20, 20);

enum {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};
typedef struct clap_host_params {
    void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags);  // [main-thread]
    void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, uint32_t flags);  // [main]
    void(CLAP_ABI* request_flush)(const clap_host_t* host);  // [thread-safe, !audio-thread]
} clap_host_params_t;
CLAP_PIN(clap_host_params_t, 24, 12, 12, 8, 4, 4);

// Streams: each call may move fewer bytes than asked. read: 0 at the end, -1 on error; write: -1
// on error.
typedef struct clap_istream clap_istream_t;
struct clap_istream {
    void* ctx;  // the host's
    int64_t(CLAP_ABI* read)(const clap_istream_t* stream, void* buffer, uint64_t size);
};
CLAP_PIN(clap_istream_t, 16, 8, 8, 8, 4, 4);

typedef struct clap_ostream clap_ostream_t;
struct clap_ostream {
    void* ctx;  // the host's
    int64_t(CLAP_ABI* write)(const clap_ostream_t* stream, const void* buffer, uint64_t size);
};
CLAP_PIN(clap_ostream_t, 16, 8, 8, 8, 4, 4);

// The saved state: everything a project keeps of the plug-in.
#define CLAP_EXT_STATE "clap.state"
typedef struct clap_plugin_state {
    bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);  // [main]
    bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);  // [main]
} clap_plugin_state_t;
CLAP_PIN(clap_plugin_state_t, 16, 8, 8, 8, 4, 4);

typedef struct clap_host_state {
    void(CLAP_ABI* mark_dirty)(const clap_host_t* host);  // [main-thread]
} clap_host_state_t;
CLAP_PIN(clap_host_state_t, 8, 4, 4, 8, 4, 4);

// Latency, in frames.
#define CLAP_EXT_LATENCY "clap.latency"
typedef struct clap_plugin_latency {
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);  // [main-thread & active]
} clap_plugin_latency_t;
CLAP_PIN(clap_plugin_latency_t, 8, 4, 4, 8, 4, 4);

typedef struct clap_host_latency {
    void(CLAP_ABI* changed)(const clap_host_t* host);  // [main-thread & being activated]
} clap_host_latency_t;
CLAP_PIN(clap_host_latency_t, 8, 4, 4, 8, 4, 4);

// Tail, in frames; INT32_MAX and above: endless.
#define CLAP_EXT_TAIL "clap.tail"
typedef struct clap_plugin_tail {
    uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);  // [main-thread, audio-thread]
} clap_plugin_tail_t;
CLAP_PIN(clap_plugin_tail_t, 8, 4, 4, 8, 4, 4);

// Extensions a plug-in without an editor or notes leaves out; hosts ask for them.
#define CLAP_EXT_GUI "clap.gui"
#define CLAP_EXT_NOTE_PORTS "clap.note-ports"
