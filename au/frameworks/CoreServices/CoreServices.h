#pragma once

// Linux substitute for <CoreServices/CoreServices.h>, the part an Audio Unit uses: the Component
// Manager's request block, standard selectors, results and instance storage, and the Mac error
// codes the base classes return. On a Mac the system framework is used instead.
#include <MacTypes.h>

inline constexpr OSErr paramErr = -50;     // a bad argument: null pointer, short block, bad list
inline constexpr OSErr memFullErr = -108;  // out of memory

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

// Opaque to components; the substitute's host side defines them (SubstituteHost/).
struct ComponentRecord;
struct ComponentInstanceRecord;
using Component = ComponentRecord*;
using ComponentInstance = ComponentInstanceRecord*;

using ComponentRoutineProcPtr = ComponentResult (*)(ComponentParameters* cp,
                                                    Handle componentStorage);

void SetComponentInstanceStorage(ComponentInstance aComponentInstance, Handle theStorage);
Handle GetComponentInstanceStorage(ComponentInstance aComponentInstance);
