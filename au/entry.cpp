// The bundle's two exported symbols, the two ways a host opens an instance: the Component
// Manager entry, and the factory the Info.plist names. Both reach the same unit object.
#include <type_traits>

#include "tockwhirl3.h"

extern "C" __attribute__((visibility("default"))) ComponentResult Tockwhirl3Entry(
    ComponentParameters* params, Tockwhirl3* obj) noexcept;
extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface* Tockwhirl3Factory(
    const AudioComponentDescription* inDesc) noexcept;

static_assert(std::is_convertible_v<decltype(&Tockwhirl3Factory), AudioComponentFactoryFunction>);

// [main thread]
ComponentResult Tockwhirl3Entry(ComponentParameters* params, Tockwhirl3* obj) noexcept {
    return ComponentEntryPoint<Tockwhirl3>::Dispatch(params, obj);
}

// [main thread] One fresh interface block per instance; the host opens it, then looks up the
// methods of the requests it makes.
AudioComponentPlugInInterface* Tockwhirl3Factory(const AudioComponentDescription* inDesc) noexcept {
    return AUBaseFactory<Tockwhirl3>::Factory(inDesc);
}
