#include "au/sdk/ComponentBase.h"

std::recursive_mutex& ComponentInitLocker::Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

ComponentDescription ComponentBase::GetComponentDescription() const {
    ComponentDescription description{};
    GetComponentInfo(mComponentInstance, &description, nullptr, nullptr, nullptr);
    return description;
}

ComponentResult ComponentBase::ComponentEntryDispatch(ComponentParameters* params,
                                                      ComponentBase* This) {
    switch (params->what) {
        case kComponentCloseSelect: {
            const ComponentInstance instance = This->mComponentInstance;
            This->PreDestructor();
            delete This;
            if (instance != nullptr) SetComponentInstanceStorage(instance, nullptr);
            return noErr;
        }
        case kComponentVersionSelect: return This->Version();
        default: return badComponentSelector;
    }
}
