// The bundle's one exported symbol: the Component Manager entry of every instance.
#include "au/tockwhirl3.h"

extern "C" __attribute__((visibility("default"))) ComponentResult Tockwhirl3Entry(
    ComponentParameters* params, Tockwhirl3* obj);

ComponentResult Tockwhirl3Entry(ComponentParameters* params, Tockwhirl3* obj) {
    return ComponentEntryPoint<Tockwhirl3>::Dispatch(params, obj);
}
