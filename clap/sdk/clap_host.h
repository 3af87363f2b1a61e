#pragma once

// The host as a plug-in sees it: who it is, its extensions and its three requests.

#include "clap_base.h"

typedef struct clap_host clap_host_t;
struct clap_host {
    clap_version_t clap_version;
    void* host_data;  // the host's own
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // [thread-safe]; null for an extension the host does not have. Not before the plug-in's
    // init (allowed inside it).
    const void*(CLAP_ABI* get_extension)(const clap_host_t* host, const char* extension_id);
    void(CLAP_ABI* request_restart)(const clap_host_t* host);   // [thread-safe]
    void(CLAP_ABI* request_process)(const clap_host_t* host);   // [thread-safe]
    void(CLAP_ABI* request_callback)(const clap_host_t* host);  // [thread-safe]
};
CLAP_PIN(clap_host_t, 88, 48, 48, 8, 4, 4);
CLAP_AT(clap_host_t, host_data, 16, 12, 12);
CLAP_AT(clap_host_t, version, 48, 28, 28);
CLAP_AT(clap_host_t, get_extension, 56, 32, 32);
CLAP_AT(clap_host_t, request_callback, 80, 44, 44);

// The host's thread check: which thread is calling.
#define CLAP_EXT_THREAD_CHECK "clap.thread-check"
typedef struct clap_host_thread_check {
    bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);   // [thread-safe]
    bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host);  // [thread-safe]
} clap_host_thread_check_t;
CLAP_PIN(clap_host_thread_check_t, 16, 8, 8, 8, 4, 4);

// The host's log.
#define CLAP_EXT_LOG "clap.log"
enum {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;
typedef struct clap_host_log {
    // [thread-safe]
    void(CLAP_ABI* log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;
CLAP_PIN(clap_host_log_t, 8, 4, 4, 8, 4, 4);
