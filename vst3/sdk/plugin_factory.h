/*
 * Lets a host find out what classes a module contains and create objects from them. The host gets
 * an IPluginFactory from the module's entry, reads descriptions for the indices below
 * countClasses, and passes a description's cid to createInstance together with the ID of the
 * interface it wants. Newer factory interfaces derive from older ones and have their own IDs, so a
 * host asks for them through queryInterface and can fall back. The info structs are filled in the
 * caller's memory, which is why their layouts are asserted.
 */
#pragma once

// What a module offers before any instance exists: the factory with its class descriptions (up to
// the version with UTF-16 texts), and IPluginBase, the initialise/terminate pair every component
// and controller has.

#include <cstddef>

#include "unknown.h"

namespace Steinberg {

// Tockwhirl3 inherits this base twice, through IComponent and IEditController, so its
// queryInterface has to pick one path and returns the IComponent one.
class IPluginBase : public FUnknown {
public:
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    virtual tresult PLUGIN_API terminate() = 0;

    static constexpr UidBytes iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

protected:
    // Protected and not virtual: nobody can delete an object through an interface pointer, and the
    // vtable gains no slot. Objects end through release().
    ~IPluginBase() = default;
};

struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;
    static constexpr int32 kNameSize = 64;

    // The sizes include the terminating zero, so vendor holds at most 63 characters.
    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    enum ClassCardinality : int32 {
        kManyInstances = 0x7FFFFFFF,
    };
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    // Sixteen raw bytes without a terminator; zero bytes may occur anywhere in it.
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// The first four fields repeat PClassInfo at the same offsets, so the new ones begin at 116, the
// size of PClassInfo.
struct PClassInfo2 {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// Only name, vendor, version and sdkVersion become UTF-16; category and subCategories stay 8-bit.
// The array sizes count characters, so name takes 128 bytes here and moves classFlags from 116 to
// 180.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // Both IDs are typed as strings but carry 16 raw bytes, so they need uidEqual. A string
    // comparison would stop at the first zero byte, and FUnknown::iid begins with one.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

    static constexpr UidBytes iid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    // Follows the inherited methods in the vtable, three from FUnknown and four from
    // IPluginFactory, so callers of the older interface find their slots unchanged.
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr UidBytes iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

    static constexpr UidBytes iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

protected:
    ~IPluginFactory3() = default;
};

// The module's entries: the factory on every platform; on Linux ModuleEntry (with the handle the
// module was opened with) and ModuleExit around it, on Windows the optional InitDll and ExitDll.
// They never throw, and are declared so on both sides.
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)() noexcept;
using ModuleEntryFunc = bool (*)(void* sharedLibraryHandle) noexcept;
using ModuleExitFunc = bool (*)() noexcept;
using InitModuleFunc = bool (*)() noexcept;
using ExitModuleFunc = bool (*)() noexcept;

// Default packing everywhere: the same layout on every target.
// The same interface ID in both byte orders.
#if defined(_WIN32)
static_assert(static_cast<uint8>(IPluginBase::iid.bytes[0]) == 0xDB &&
              static_cast<uint8>(IPluginBase::iid.bytes[4]) == 0x6E &&
              static_cast<uint8>(IPluginBase::iid.bytes[6]) == 0xAE &&
              static_cast<uint8>(IPluginBase::iid.bytes[8]) == 0x83);
#else
// Each word is stored from its top byte down: 0x156E45AE puts 0x15 in byte 4 and 0x45 in byte 6.
// Byte 8 is the same on Windows, where only the first eight bytes are reordered.
static_assert(static_cast<uint8>(IPluginBase::iid.bytes[0]) == 0x22 &&
              static_cast<uint8>(IPluginBase::iid.bytes[4]) == 0x15 &&
              static_cast<uint8>(IPluginBase::iid.bytes[6]) == 0x45 &&
              static_cast<uint8>(IPluginBase::iid.bytes[8]) == 0x83);
#endif

// 64 + 256 + 128 bytes of text end at 448, and the four bytes of flags make 452.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
// The four UTF-16 texts add 64 bytes each to the 440 of PClassInfo2, which gives 696.
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

}  // namespace Steinberg
