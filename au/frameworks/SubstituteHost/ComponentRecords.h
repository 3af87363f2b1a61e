#pragma once

// The records behind Component Manager and Audio Component handles in the Linux substitute. On a
// Mac the system keeps these; here the host that opens a unit fills them in (the test host, from
// the bundle's Info.plist and binary), and the substitute's functions read them. A unit never
// looks inside: it sees only the opaque handles of the framework headers.
#if !defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)
#error "the records behind the handles belong to the substitute frameworks; a Mac has none"
#endif

#include <AudioToolbox/AudioComponent.h>
#include <CoreServices/CoreServices.h>

#include <cstring>

// A registered component: its description and the two ways to reach its code.
struct OpaqueAudioComponent {
    AudioComponentDescription description;
    ComponentRoutineProcPtr entry;          // the Component Manager entry, if registered so
    AudioComponentFactoryFunction factory;  // the Info.plist factory, if registered so
};

// One open instance. Exactly one of `plugIn` (opened through the factory) and `storage` (what
// the Component Manager entry handed back at open) is in use.
struct ComponentInstanceRecord {
    AudioComponent component;
    AudioComponentPlugInInterface* plugIn;
    Handle storage;
};

// One argument of a Component Manager request as its slot holds it (a float in the low bytes).
template <typename T>
long ComponentRequestSlot(T value) {
    static_assert(sizeof(T) <= sizeof(long));
    long slot = 0;
    std::memcpy(&slot, &value, sizeof value);
    return slot;
}
