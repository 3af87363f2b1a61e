#include "vst3/factory.h"

#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "vst3/identity.h"
#include "vst3/tockwhirl3.h"
#include "vst3/utf16.h"

namespace tw3::vst3 {

using namespace Steinberg;

namespace {

constexpr const char* kVersion = TW3_VERSION;

// Copies the text into a fixed field, cut to fit, and zero-fills the rest: as bytes into the
// narrow fields, as UTF-16 into the wide ones.
template <std::size_t size>
void copyText(std::string_view text, char8 (&out)[size]) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), text.size() < size ? text.size() : size - 1);
}

template <std::size_t size>
void copyText(std::string_view text, char16 (&out)[size]) {
    static_assert(size <= kUtf16TextLimit);
    char16 wide[kUtf16TextLimit];
    copyUtf16(text, wide);
    wide[size - 1] = 0;
    std::memcpy(out, wide, sizeof(out));
}

// The one class, described into either kind of class record: the plain one, the second one
// with subcategories and versions, or the Unicode one.
template <typename ClassInfo>
tresult describeClass(int32 index, ClassInfo* info) {
    if (index != 0 || info == nullptr) return kInvalidArgument;
    std::memcpy(info->cid, kClassId.bytes, sizeof(TUID));
    info->cardinality = PClassInfo::kManyInstances;
    copyText(kAudioModuleClass, info->category);
    copyText(kPluginName, info->name);
    if constexpr (!std::is_same_v<ClassInfo, PClassInfo>) {
        info->classFlags = 0;
        copyText(kSubCategories, info->subCategories);
        copyText(kVendor, info->vendor);
        copyText(kVersion, info->version);
        copyText(kInterfaceVersion, info->sdkVersion);
    }
    return kResultOk;
}

constinit Factory factory;

}  // namespace

Factory& moduleFactory() { return factory; }

tresult PLUGIN_API Factory::queryInterface(const TUID interfaceId, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (uidEqual(interfaceId, FUnknown::iid) || uidEqual(interfaceId, IPluginFactory::iid) ||
        uidEqual(interfaceId, IPluginFactory2::iid) ||
        uidEqual(interfaceId, IPluginFactory3::iid)) {
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Factory::addRef() { return 1; }

uint32 PLUGIN_API Factory::release() { return 1; }

tresult PLUGIN_API Factory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) return kInvalidArgument;
    copyText(kVendor, info->vendor);
    copyText("", info->url);
    copyText("", info->email);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

int32 PLUGIN_API Factory::countClasses() { return 1; }

tresult PLUGIN_API Factory::getClassInfo(int32 index, PClassInfo* info) {
    return describeClass(index, info);
}

tresult PLUGIN_API Factory::getClassInfo2(int32 index, PClassInfo2* info) {
    return describeClass(index, info);
}

tresult PLUGIN_API Factory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    return describeClass(index, info);
}

tresult PLUGIN_API Factory::createInstance(FIDString cid, FIDString interfaceId, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (!uidEqual(cid, kClassId)) return kNoInterface;
    auto* effect = new (std::nothrow) Tockwhirl3();
    if (effect == nullptr) return kOutOfMemory;
    // The interface asked for holds the one reference the host gets; without it the object goes.
    const tresult result = effect->queryInterface(interfaceId, obj);
    effect->release();
    return result;
}

// The plug-in has no editor and no run loop to be given.
tresult PLUGIN_API Factory::setHostContext(FUnknown*) { return kNotImplemented; }

}  // namespace tw3::vst3
