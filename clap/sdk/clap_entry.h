#pragma once

// What a module exports: the entry `clap_entry` (a const struct, a data symbol), and the plug-in
// factory it hands out.

#include "clap_plugin.h"

typedef struct clap_plugin_entry {
    clap_version_t clap_version;
    // The module's path (the bundle's on macOS); the first call into the module. Hosts may call
    // it again before deinit. False: the host calls nothing else, deinit neither.
    bool(CLAP_ABI* init)(const char* plugin_path);
    void(CLAP_ABI* deinit)(void);
    // [thread-safe]; null for a factory the module does not have.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
} clap_plugin_entry_t;
CLAP_PIN(clap_plugin_entry_t, 40, 24, 24, 8, 4, 4);
CLAP_AT(clap_plugin_entry_t, init, 16, 12, 12);
CLAP_AT(clap_plugin_entry_t, deinit, 24, 16, 16);
CLAP_AT(clap_plugin_entry_t, get_factory, 32, 20, 20);

#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

typedef struct clap_plugin_factory clap_plugin_factory_t;
struct clap_plugin_factory {
    uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory_t* factory);  // [thread-safe]
    // [thread-safe]; null for an index past the count.
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(
        const clap_plugin_factory_t* factory, uint32_t index);
    // [thread-safe]; null on error. The plug-in calls no host function in here.
    const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory_t* factory,
                                                  const clap_host_t* host, const char* plugin_id);
};
CLAP_PIN(clap_plugin_factory_t, 24, 12, 12, 8, 4, 4);
CLAP_AT(clap_plugin_factory_t, create_plugin, 16, 8, 8);
