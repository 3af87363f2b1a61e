#pragma once

// A plug-in as a host holds it: its descriptor and its functions, with the thread and the state
// each may be called in.

#include "clap_host.h"
#include "clap_process.h"

typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;  // unique and stable, reverse-domain style; handed back to create_plugin
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // null-terminated keywords: "audio-effect", "stereo", ...
} clap_plugin_descriptor_t;
CLAP_PIN(clap_plugin_descriptor_t, 88, 48, 48, 8, 4, 4);
CLAP_AT(clap_plugin_descriptor_t, id, 16, 12, 12);
CLAP_AT(clap_plugin_descriptor_t, version, 64, 36, 36);
CLAP_AT(clap_plugin_descriptor_t, features, 80, 44, 44);

#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_UTILITY "utility"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"

typedef struct clap_plugin clap_plugin_t;
struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;  // the plug-in's own
    // [main-thread]; the host's extensions may be asked for here. False: the host destroys it.
    bool(CLAP_ABI* init)(const clap_plugin_t* plugin);
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);  // [main-thread & !active]
    // [main-thread & !active]; every later block holds min_frames..max_frames frames.
    bool(CLAP_ABI* activate)(const clap_plugin_t* plugin, double sample_rate, uint32_t min_frames,
                             uint32_t max_frames);
    void(CLAP_ABI* deactivate)(const clap_plugin_t* plugin);             // [main-thread & active]
    bool(CLAP_ABI* start_processing)(const clap_plugin_t* plugin);       // [audio-thread & active]
    void(CLAP_ABI* stop_processing)(const clap_plugin_t* plugin);        // [audio-thread & active]
    void(CLAP_ABI* reset)(const clap_plugin_t* plugin);                  // [audio-thread & active]
    clap_process_status(CLAP_ABI* process)(const clap_plugin_t* plugin,  // [audio-thread & active]
                                           const clap_process_t* process);
    // [thread-safe]; null for an extension the plug-in does not have.
    const void*(CLAP_ABI* get_extension)(const clap_plugin_t* plugin, const char* id);
    void(CLAP_ABI* on_main_thread)(const clap_plugin_t* plugin);  // [main-thread]
};
CLAP_PIN(clap_plugin_t, 96, 48, 48, 8, 4, 4);
CLAP_AT(clap_plugin_t, plugin_data, 8, 4, 4);
CLAP_AT(clap_plugin_t, init, 16, 8, 8);
CLAP_AT(clap_plugin_t, activate, 32, 16, 16);
CLAP_AT(clap_plugin_t, process, 72, 36, 36);
CLAP_AT(clap_plugin_t, get_extension, 80, 40, 40);
CLAP_AT(clap_plugin_t, on_main_thread, 88, 44, 44);
