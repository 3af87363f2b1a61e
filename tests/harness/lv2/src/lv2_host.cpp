#include "lv2_harness/lv2_host.h"

#include "test_support/built_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tw3::lv2host {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "LV2 host: %s\n", what.c_str());
    std::abort();
}

struct LoadedWorld {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    PortIndices ports{};

    LoadedWorld() {
        world = lilv_world_new();
        std::string path = bundlePath();
        if (path.empty() || path.back() != '/') path += '/';
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, TW3_LV2_PLUGIN_URI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr) fail("no plug-in " TW3_LV2_PLUGIN_URI " in " + path);
        keepBinaryLoaded();
        ports.inputLeft = portIndex("in_left");
        ports.inputRight = portIndex("in_right");
        ports.outputLeft = portIndex("out_left");
        ports.outputRight = portIndex("out_right");
        for (const ParameterId id : kParameterIds)
            ports.controls[indexOf(id)] = portIndex(symbolOf(id));
        ports.enabled = portIndex("enabled");
    }
    ~LoadedWorld() { lilv_world_free(world); }

    // lilv opens the binary for each instance and closes it with the last one. The process keeps
    // it loaded from the first instance on, as hosts keep their plug-ins, so that what refers to
    // the binary's code and data (a fuzzer's coverage counters) stays valid between instances.
    void keepBinaryLoaded() const {
        char* file =
            lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
        if (file == nullptr || dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
            fail(std::string("cannot open the plug-in's binary: ") + dlerror());
        lilv_free(file);
    }

    uint32_t portIndex(const char* symbol) const {
        LilvNode* node = lilv_new_string(world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
        lilv_node_free(node);
        if (port == nullptr) fail(std::string("the plug-in has no port ") + symbol);
        return lilv_port_get_index(plugin, port);
    }
};

LoadedWorld& loaded() {
    static LoadedWorld instance;
    return instance;
}

}  // namespace

std::string bundlePath() {
    return test::builtPluginPath(TW3_LV2_BUNDLE_DIR, TW3_LV2_BUNDLE_DIR_ENV);
}

LilvWorld* world() { return loaded().world; }
const LilvPlugin* plugin() { return loaded().plugin; }
const PortIndices& ports() { return loaded().ports; }

const char* symbolOf(ParameterId id) {
    switch (id) {
        case ParameterId::tempo: return "tempo";
        case ParameterId::count: return "count";
        case ParameterId::tuple: return "tuple";
        case ParameterId::triplet: return "triplet";
        case ParameterId::flavor: return "flavor";
    }
    return "";
}

Instance::Instance(double sampleRate) {
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    instance = lilv_plugin_instantiate(plugin(), sampleRate, kNoFeatures);
    if (instance == nullptr) fail("the plug-in made no instance");
}

Instance::~Instance() {
    if (active) deactivate();
    lilv_instance_free(instance);
}

void Instance::activate() {
    lilv_instance_activate(instance);
    active = true;
}

void Instance::deactivate() {
    lilv_instance_deactivate(instance);
    active = false;
}

Rig::Rig(double sampleRate, uint32_t maxFrames)
    : plugin_(sampleRate), controls_(naturalDefaults()), left_(maxFrames), right_(maxFrames) {
    const PortIndices& p = ports();
    plugin_.connect(p.inputLeft, left_.data());
    plugin_.connect(p.inputRight, right_.data());
    plugin_.connect(p.outputLeft, left_.data());
    plugin_.connect(p.outputRight, right_.data());
    for (const ParameterId id : kParameterIds)
        plugin_.connect(p.controls[indexOf(id)], &controls_[indexOf(id)]);
    plugin_.connect(p.enabled, &enabled_);
}

void Rig::run(uint32_t frames) { plugin_.run(frames); }

void ReferenceClock::render(const ClockSettings& settings, uint32_t frames, StereoSamples& out) {
    left.resize(frames);
    right.resize(frames);
    const BlockPlan plan = planBlock(state, settings, rate);
    renderClockBlock<DoubleNoise>(state, plan, left.data(), right.data(), frames);
    out.append(left.data(), right.data(), frames);
}

}  // namespace tw3::lv2host
