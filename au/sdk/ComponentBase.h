#pragma once

// The root of every component object, the process-wide open lock, and the two ways a host opens
// one: the Component Manager entry (a request block per call) and the Audio Component factory
// (an interface whose Lookup hands out one method per selector). Both reach the same object.
#include <AudioToolbox/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreServices/CoreServices.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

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
    explicit ComponentBase(AudioComponentInstance instance) : mComponentInstance(instance) {}
    virtual ~ComponentBase() = default;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run once right after construction and right before deletion, with the object complete.
    // [main thread]
    virtual void PostConstructor() {}
    // [main thread]
    virtual void PreDestructor() {}

    // [any thread]
    virtual ComponentResult Version() { return 0; }

    AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
    // The registration the instance was opened from (type, subtype, manufacturer).
    AudioComponentDescription GetComponentDescription() const;

    // Close and version; anything else is not a selector of a bare component.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This);

    // Opening and closing, the same for both routes: construction under the open lock, then
    // PostConstructor; PreDestructor, then deletion.
    template <class Unit>
    static Unit* Create(AudioComponentInstance instance) {
        const ComponentInitLocker lock;
        auto unit = std::make_unique<Unit>(instance);
        unit->PostConstructor();
        return unit.release();
    }
    static void Destroy(ComponentBase* object);

private:
    AudioComponentInstance mComponentInstance;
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

// Argument `index` (counted from the first written argument) of a request block of `count`
// arguments, in the architecture's slot order. A float lies in the low bytes of its slot.
template <typename T>
T ComponentParameterAt(const ComponentParameters* params, std::size_t index, std::size_t count) {
    static_assert(sizeof(T) <= sizeof(long));
#if defined(__LP64__) || defined(_LP64)
    const std::size_t slot = index + 1;
    (void)count;
#else
    const std::size_t slot = count - 1 - index;
#endif
    T value;
    std::memcpy(&value,
                reinterpret_cast<const char*>(params) + offsetof(ComponentParameters, params) +
                    slot * sizeof(long),
                sizeof(T));
    return value;
}

// The Component Manager route: the open request creates the object and hands it back as the
// instance's storage; every later request arrives with that storage.
template <class Unit>
class ComponentEntryPoint {
public:
    static ComponentResult Dispatch(ComponentParameters* params, Unit* obj) noexcept {
        if (params == nullptr) return paramErr;
        if (params->what == kComponentOpenSelect) return Open(params);
        if (obj == nullptr) return badComponentInstance;
        return ComponentResultOf([&] { return Unit::ComponentEntryDispatch(params, obj); });
    }

private:
    static ComponentResult Open(ComponentParameters* params) noexcept {
        return ComponentResultOf([&]() -> ComponentResult {
            if (params->paramSize < sizeof(long)) return paramErr;
            const auto instance = ComponentParameterAt<ComponentInstance>(params, 0, 1);
            if (instance == nullptr) return paramErr;
            Unit* unit = ComponentBase::Create<Unit>(instance);
            // Apple deprecates the Component Manager; this entry answers the hosts that still
            // open units through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(unit));
#pragma GCC diagnostic pop
            return noErr;
        });
    }
};

// What an Audio Component factory hands a host: the interface first (the pointer every method
// receives as `self`), then the object once Open has made it. One block per instance; Close
// frees it.
struct ComponentPlugInInstance {
    AudioComponentPlugInInterface mInterface;
    ComponentBase* mObject;

    static ComponentPlugInInstance& Of(void* self) {
        return *static_cast<ComponentPlugInInstance*>(self);
    }
};

// The Audio Component route for units of type `Unit`, whose requests `Lookup` resolves.
template <class Unit, AudioComponentMethod (*Lookup)(SInt16)>
class ComponentFactory {
public:
    static AudioComponentPlugInInterface* Factory(const AudioComponentDescription*) noexcept {
        auto* block =
            new (std::nothrow) ComponentPlugInInstance{{&Open, &Close, Lookup, nullptr}, nullptr};
        return block == nullptr ? nullptr : &block->mInterface;
    }

private:
    static OSStatus Open(void* self, AudioComponentInstance instance) noexcept {
        if (self == nullptr || instance == nullptr) return kAudio_ParamError;
        ComponentPlugInInstance& block = ComponentPlugInInstance::Of(self);
        if (block.mObject != nullptr) return kAudio_ParamError;  // opened already
        return ComponentResultOf([&]() -> ComponentResult {
            block.mObject = ComponentBase::Create<Unit>(instance);
            return noErr;
        });
    }

    static OSStatus Close(void* self) noexcept {
        if (self == nullptr) return kAudio_ParamError;
        ComponentPlugInInstance* block = &ComponentPlugInInstance::Of(self);
        const OSStatus result = ComponentResultOf([&]() -> ComponentResult {
            if (block->mObject != nullptr) ComponentBase::Destroy(block->mObject);
            return noErr;
        });
        delete block;
        return result;
    }
};
