#pragma once

// The root of every component object, the process-wide open lock and the entry template that
// creates a unit on the open request and hands every later request to the unit's dispatcher.
#include <memory>
#include <mutex>
#include <new>

#include "au/sdk/Components.h"

// Held while an instance is constructed, so that component opens never overlap in a process.
class ComponentInitLocker {
public:
    ComponentInitLocker() { Mutex().lock(); }
    ~ComponentInitLocker() { Mutex().unlock(); }
    ComponentInitLocker(const ComponentInitLocker&) = delete;
    ComponentInitLocker& operator=(const ComponentInitLocker&) = delete;

private:
    static std::recursive_mutex& Mutex();
};

class ComponentBase {
public:
    explicit ComponentBase(ComponentInstance instance) : mComponentInstance(instance) {}
    virtual ~ComponentBase() = default;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run once right after construction and right before deletion, with the object complete.
    virtual void PostConstructor() {}
    virtual void PreDestructor() {}

    virtual ComponentResult Version() { return 0; }

    ComponentInstance GetComponentInstance() const { return mComponentInstance; }
    // The registration the instance was opened from (type, subtype, manufacturer).
    ComponentDescription GetComponentDescription() const;

    // Close and version; anything else is not a selector of a bare component.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This);

private:
    ComponentInstance mComponentInstance;
};

// Runs one request and turns whatever it throws into the request's result: out of memory, a
// thrown 32-bit or 16-bit status (sign-extended), or -1 for anything else.
template <typename Request>
ComponentResult ComponentResultOf(Request&& request) noexcept {
    try {
        return request();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (OSStatus status) {
        return status;
    } catch (OSErr status) {
        return status;
    } catch (...) {
        return -1;
    }
}

template <class Unit>
class ComponentEntryPoint {
public:
    static ComponentResult Dispatch(ComponentParameters* params, Unit* obj) {
        if (params == nullptr) return paramErr;
        if (params->what == kComponentOpenSelect) return Open(params);
        if (obj == nullptr) return badComponentInstance;
        return ComponentResultOf([&] { return Unit::ComponentEntryDispatch(params, obj); });
    }

private:
    static ComponentResult Open(ComponentParameters* params) {
        return ComponentResultOf([&]() -> ComponentResult {
            if (params->paramSize < sizeof(long)) return paramErr;
            const auto instance = ComponentParameterAt<ComponentInstance>(params, 0, 1);
            if (instance == nullptr) return paramErr;
            ComponentInitLocker lock;
            auto unit = std::make_unique<Unit>(instance);
            unit->PostConstructor();
            SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(unit.release()));
            return noErr;
        });
    }
};
