#pragma once

// The Component Manager's side of a component instance: the request block a host's call arrives
// in, the standard selectors, and the per-instance record the manager keeps (the entry routine,
// the registration it was opened from and the storage the unit hands back at open).
#include <cstddef>
#include <cstring>

#include "au/sdk/MacTypes.h"

using ComponentResult = SInt32;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// One request. Every argument occupies one `long` slot. On LP64 params[0] holds the instance and
// the arguments follow in their written order; on 32-bit builds they are stored last-first.
struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;  // bytes of argument slots
    SInt16 what;      // the selector
#if defined(__LP64__) || defined(_LP64)
    UInt32 padding;
#endif
    long params[1];
};

inline constexpr SInt16 kComponentOpenSelect = -1;
inline constexpr SInt16 kComponentCloseSelect = -2;
inline constexpr SInt16 kComponentCanDoSelect = -3;
inline constexpr SInt16 kComponentVersionSelect = -4;
inline constexpr SInt16 kComponentRegisterSelect = -5;
inline constexpr SInt16 kComponentTargetSelect = -6;
inline constexpr SInt16 kComponentUnregisterSelect = -7;

inline constexpr ComponentResult badComponentInstance = static_cast<ComponentResult>(0x80008001u);
inline constexpr ComponentResult badComponentSelector = static_cast<ComponentResult>(0x80008002u);

struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;
using ComponentRoutine = ComponentResult (*)(ComponentParameters* params, Handle storage);

// What the manager keeps for one open instance. The host side fills in the description (from the
// bundle's registration) and the entry; the unit sets the storage when it opens.
struct ComponentInstanceRecord {
    ComponentDescription description;
    ComponentRoutine entry;
    Handle storage;
};

inline void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
    instance->storage = storage;
}

inline Handle GetComponentInstanceStorage(ComponentInstance instance) { return instance->storage; }

// The registration an instance was opened from. Name, info and icon are not kept here.
inline OSErr GetComponentInfo(ComponentInstance instance, ComponentDescription* description,
                              Handle /*name*/, Handle /*info*/, Handle /*icon*/) {
    if (instance == nullptr || description == nullptr) return paramErr;
    *description = instance->description;
    return noErr;
}

// Sends a prepared request to the instance's component, as the manager does for CallComponent.
inline ComponentResult CallComponentDispatch(ComponentInstance instance,
                                             ComponentParameters* params) {
    if (instance == nullptr || instance->entry == nullptr) return badComponentInstance;
    return instance->entry(params, instance->storage);
}

// Reads and writes argument slots of a request of `count` arguments, `index` counted from the
// first written argument, following the architecture's slot order. A float lies in the low bytes
// of its slot.
inline long* ComponentParameterSlots(ComponentParameters* params) {
    return reinterpret_cast<long*>(reinterpret_cast<char*>(params) +
                                   offsetof(ComponentParameters, params));
}

inline std::size_t ComponentParameterSlot(std::size_t index, std::size_t count) {
#if defined(__LP64__) || defined(_LP64)
    (void)count;
    return index + 1;
#else
    return count - 1 - index;
#endif
}

template <typename T>
T ComponentParameterAt(ComponentParameters* params, std::size_t index, std::size_t count) {
    static_assert(sizeof(T) <= sizeof(long));
    T value;
    std::memcpy(&value, ComponentParameterSlots(params) + ComponentParameterSlot(index, count),
                sizeof(T));
    return value;
}
