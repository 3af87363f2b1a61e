// The bundle's exported symbols: for the click, the two ways a host opens an instance (the
// Component Manager entry, and the factory the Info.plist names, both reaching the same unit);
// for the click that follows the host, the factory its Info.plist entry names.
#include <type_traits>

#include "tockwhirl3.h"

extern "C" __attribute__((visibility("default"))) ComponentResult Tockwhirl3Entry(
    ComponentParameters* params, Tockwhirl3* obj) noexcept;
extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface* Tockwhirl3Factory(
    const AudioComponentDescription* inDesc) noexcept;
extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface*
Tockwhirl3FollowFactory(const AudioComponentDescription* inDesc) noexcept;

static_assert(std::is_convertible_v<decltype(&Tockwhirl3Factory), AudioComponentFactoryFunction>);
static_assert(
    std::is_convertible_v<decltype(&Tockwhirl3FollowFactory), AudioComponentFactoryFunction>);

// [main thread]
ComponentResult Tockwhirl3Entry(ComponentParameters* params, Tockwhirl3* obj) noexcept {
    return ComponentEntryPoint<Tockwhirl3>::Dispatch(params, obj);
}

// [main thread] One fresh interface block per instance; the host opens it, then looks up the
// methods of the requests it makes.
AudioComponentPlugInInterface* Tockwhirl3Factory(const AudioComponentDescription* inDesc) noexcept {
    return AUBaseFactory<Tockwhirl3>::Factory(inDesc);
}

// [main thread]
AudioComponentPlugInInterface* Tockwhirl3FollowFactory(
    const AudioComponentDescription* inDesc) noexcept {
    return AUBaseFactory<Tockwhirl3Follow>::Factory(inDesc);
}
