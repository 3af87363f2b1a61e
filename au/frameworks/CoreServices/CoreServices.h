#pragma once

// Linux substitute for <CoreServices/CoreServices.h>, the part an Audio Unit uses: the Component
// Manager's request block, standard selectors, results and instance storage, and the Mac error
// codes the base classes return. On a Mac the system framework is used instead. As there, the
// error codes and selectors are members of unnamed enumerations, and the Component Manager's
// functions are deprecated: a unit that still answers its entry says so where it calls them.
#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

enum {
    paramErr = -50  // a bad argument: null pointer, short block, bad list
};
enum {
    memFullErr = -108  // out of memory
};

typedef SInt32 ComponentResult;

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

enum {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kComponentRegisterSelect = -5,
    kComponentTargetSelect = -6,
    kComponentUnregisterSelect = -7
};

enum {
    badComponentInstance = static_cast<int>(0x80008001u),
    badComponentSelector = static_cast<int>(0x80008002u)
};

// Opaque to components; the substitute's host side defines them (SubstituteHost/).
struct ComponentRecord;
struct ComponentInstanceRecord;
typedef ComponentRecord* Component;
typedef ComponentInstanceRecord* ComponentInstance;

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* cp,
                                                   Handle componentStorage);

[[deprecated("the Component Manager is deprecated")]] void SetComponentInstanceStorage(
    ComponentInstance aComponentInstance, Handle theStorage);
[[deprecated("the Component Manager is deprecated")]] Handle GetComponentInstanceStorage(
    ComponentInstance aComponentInstance);
