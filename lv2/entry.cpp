// The C entry hosts call: one descriptor, whose functions hand each call to the instance. No
// exception leaves a host call, and an instance that cannot be made is reported as NULL.
#include <lv2/core/lv2.h>

#include <new>

#include "lv2/identity.h"
#include "lv2/tockwhirl3.h"

namespace {

using tw3::lv2::Tockwhirl3;

Tockwhirl3* instanceOf(LV2_Handle handle) { return static_cast<Tockwhirl3*>(handle); }

// [main thread]
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) noexcept {
    return new (std::nothrow) Tockwhirl3(sampleRate, features);
}

// [audio thread]
void connectPort(LV2_Handle handle, uint32_t port, void* data) noexcept {
    instanceOf(handle)->connectPort(port, data);
}

// [main thread]
void activate(LV2_Handle handle) noexcept { instanceOf(handle)->activate(); }

// [audio thread]
void run(LV2_Handle handle, uint32_t frames) noexcept { instanceOf(handle)->run(frames); }

// [main thread]
void cleanup(LV2_Handle handle) noexcept { delete instanceOf(handle); }

// [any thread] The whole state is the control ports, which the host saves itself: no extension.
const void* extensionData(const char*) noexcept { return nullptr; }

const LV2_Descriptor kDescriptor = {
    tw3::lv2::kPluginUriText, &instantiate, &connectPort, &activate, &run, nullptr, &cleanup,
    &extensionData,
};

}  // namespace

// [any thread] Declared by the LV2 header, which gives it C linkage and default visibility, and
// without noexcept, which a definition must match; it only compares and returns.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
