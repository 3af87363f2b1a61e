// The module's one export, clap_entry, and the plug-in factory it hands out. Hosts may call init
// more than once before deinit: the calls are counted, and the factory is there from the first
// init to the last deinit. The module keeps nothing else, so init has no work to do.

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "clap/descriptor.h"
#include "clap/identity.h"
#include "clap/tockwhirl3.h"
#include "clap_entry.h"

#if defined(_WIN32)
#define TW3_CLAP_EXPORT  // the module definition file exports it
#else
#define TW3_CLAP_EXPORT __attribute__((visibility("default")))
#endif

namespace tw3::clap {
namespace {

constexpr const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_UTILITY,
                                     CLAP_PLUGIN_FEATURE_STEREO, nullptr};

std::mutex entryLock;         // made as the module loads, before a host can call
constinit int initCalls = 0;  // init calls not yet matched by a deinit
constinit std::atomic<bool> initialised{false};

uint32_t CLAP_ABI pluginCount(const clap_plugin_factory_t*) noexcept { return 1; }

const clap_plugin_descriptor_t* CLAP_ABI pluginDescriptor(const clap_plugin_factory_t*,
                                                          uint32_t index) noexcept {
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin_t* CLAP_ABI createPlugin(const clap_plugin_factory_t*, const clap_host_t* host,
                                           const char* id) noexcept {
    if (host == nullptr || id == nullptr || std::strcmp(id, kPluginId) != 0) return nullptr;
    if (!clap_version_is_compatible(host->clap_version)) return nullptr;
    auto* instance = new (std::nothrow) Tockwhirl3(host);
    return instance != nullptr ? instance->plugin() : nullptr;
}

constexpr clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

bool CLAP_ABI entryInit(const char*) noexcept {
    const std::lock_guard<std::mutex> hold(entryLock);
    ++initCalls;
    initialised.store(true);
    return true;
}

void CLAP_ABI entryDeinit() noexcept {
    const std::lock_guard<std::mutex> hold(entryLock);
    if (initCalls > 0) --initCalls;
    initialised.store(initCalls > 0);
}

const void* CLAP_ABI entryFactory(const char* id) noexcept {
    if (!initialised.load() || id == nullptr) return nullptr;
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT, kPluginId,    kPluginName, kVendor, kUrl, "", "",
    TW3_VERSION,       kDescription, kFeatures};

}  // namespace tw3::clap

extern "C" {
TW3_CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
}

const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, tw3::clap::entryInit,
                                        tw3::clap::entryDeinit, tw3::clap::entryFactory};
