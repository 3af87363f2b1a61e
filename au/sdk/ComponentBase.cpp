#include "ComponentBase.h"

// Built on first use, so it is ready whenever a component opens; being recursive, it lets a
// constructor open another component on the same thread.
std::recursive_mutex& ComponentInitLocker::Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

AudioComponentDescription ComponentBase::GetComponentDescription() const {
    AudioComponentDescription description{};
    AudioComponentGetDescription(AudioComponentInstanceGetComponent(mComponentInstance),
                                 &description);
    return description;
}

void ComponentBase::Destroy(ComponentBase* object) {
    // Must precede delete: once destructors run, virtual calls no longer reach the derived
    // overrides.
    object->PreDestructor();
    delete object;
}

ComponentResult ComponentBase::ComponentEntryDispatch(ComponentParameters* params,
                                                      ComponentBase* This) {
    switch (params->what) {
        case kComponentCloseSelect: {
            const ComponentInstance instance = This->mComponentInstance;
            Destroy(This);
            // Apple deprecates the Component Manager; its close still clears the storage.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            if (instance != nullptr) SetComponentInstanceStorage(instance, nullptr);
#pragma GCC diagnostic pop
            return noErr;
        }
        case kComponentVersionSelect: return This->Version();
        default: return badComponentSelector;
    }
}
