#pragma once

// The module's factory: one class, the click effect. It lives as long as the module; the host's
// references to it count nothing.

#include "plugin_factory.h"

namespace tw3::vst3 {

class Factory final : public Steinberg::IPluginFactory3 {
public:
    constexpr Factory() = default;

    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId,
                                      void** obj) override;  // [any thread]
    Steinberg::uint32 PLUGIN_API addRef() override;          // [any thread]
    Steinberg::uint32 PLUGIN_API release() override;         // [any thread]

    tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;  // [main thread]
    int32 PLUGIN_API countClasses() override;                                   // [main thread]
    tresult PLUGIN_API getClassInfo(int32 index,
                                    Steinberg::PClassInfo* info) override;  // [main thread]
    tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString interfaceId,
                                      void** obj) override;  // [main thread]
    tresult PLUGIN_API getClassInfo2(int32 index,
                                     Steinberg::PClassInfo2* info) override;  // [main thread]
    tresult PLUGIN_API getClassInfoUnicode(int32 index,
                                           Steinberg::PClassInfoW* info) override;  // [main thread]
    tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;       // [main thread]
};

Factory& moduleFactory();

}  // namespace tw3::vst3
