// The module's entries and its factory, as a host's scanner reads them: the exported names, the
// factory's vendor, the one class with its category, name, sub-categories, version and ID, in all
// three versions of the class info, and the refusals for anything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::builtModule;
using tw3::vst3host::narrow;

// The ID as hosts print it: the four words in hex, whatever the platform's byte order.
std::string uidText(const char* bytes) {
    // The cast to uint8 comes first because char may be signed: a byte of 0xE7 would otherwise
    // widen to FFFFFFE7 and no longer print as two digits.
    const auto byte = [bytes](int i) {
        return static_cast<unsigned>(static_cast<uint8>(bytes[i]));
    };
#if defined(_WIN32)
    // Windows keeps the ID in GUID layout, with the first four bytes and the next two pairs
    // reversed. A first word of 0x56535474 lies in memory as 74 54 53 56, and reading positions 3,
    // 2, 1, 0 gives it back in order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    const int order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    std::string text;
    // Two hex digits and the closing NUL.
    char digits[3];
    for (const int i : order) {
        std::snprintf(digits, sizeof digits, "%02X", byte(i));
        text += digits;
    }
    return text;
}

constexpr const char* kClassIdText = "56535474776833746F636B776869726C";

// Holds one reference to the factory for the length of a test. It is taken in SetUp and given back
// in TearDown, which also runs after a failed ASSERT, so the tests must not release it themselves.
class Factory : public ::testing::Test {
protected:
    void SetUp() override { factory = builtModule().factory(); }
    void TearDown() override {
        if (factory != nullptr) factory->release();
    }
    IPluginFactory* factory = nullptr;
};

TEST(Module, ExportsTheEntriesHostsCall) {
    EXPECT_NE(builtModule().symbol("GetPluginFactory"), nullptr);
#if defined(_WIN32)
    EXPECT_NE(builtModule().symbol("InitDll"), nullptr);
    EXPECT_NE(builtModule().symbol("ExitDll"), nullptr);
#else
    EXPECT_NE(builtModule().symbol("ModuleEntry"), nullptr);
    EXPECT_NE(builtModule().symbol("ModuleExit"), nullptr);
#endif
}

TEST(Module, OpensAgainBesideItselfAndGivesTheSameFactory) {
    const tw3::vst3host::Module second(tw3::vst3host::bundlePath());
    ASSERT_TRUE(second.isOpen()) << second.error();
    IPluginFactory* a = builtModule().factory();
    IPluginFactory* b = second.factory();
    // The pointers are compared while both references are held, so equal addresses mean one living
    // object.
    EXPECT_EQ(a, b);
    // Each call of factory() is paired with its own release, and both come before `second` closes
    // its module at the end of the scope.
    a->release();
    b->release();
}

TEST_F(Factory, NamesTheVendorAndUnicodeTexts) {
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "larkwisper");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->countClasses(), 1);
}

TEST_F(Factory, DescribesOneAudioEffectClass) {
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(uidText(info.cid), kClassIdText);
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Tockwhirl3");
    // With one class, index 1 is the first past the end, and -1 checks the lower bound.
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(-1, &info), kInvalidArgument);
}

TEST_F(Factory, SecondAndThirdVersionsAddCategoriesVendorAndVersion) {
    void* object = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, &object), kResultOk);
    // The pointer comes back as void*, so the cast must name the very interface whose iid was
    // asked for; another type would call through the wrong function table.
    auto* second = static_cast<IPluginFactory2*>(object);
    PClassInfo2 info{};
    ASSERT_EQ(second->getClassInfo2(0, &info), kResultOk);
    EXPECT_EQ(uidText(info.cid), kClassIdText);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Tockwhirl3");
    EXPECT_EQ(info.classFlags, 0u);
    EXPECT_STREQ(info.subCategories, "Fx|Tools");
    EXPECT_STREQ(info.vendor, "larkwisper");
    EXPECT_STREQ(info.version, "1.0.0");
    EXPECT_STREQ(info.sdkVersion, "VST 3.7.14");
    // A successful query adds a reference of its own, which is given back before `object` is used
    // for the next interface.
    second->release();

    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, &object), kResultOk);
    auto* third = static_cast<IPluginFactory3*>(object);
    PClassInfoW wide{};
    ASSERT_EQ(third->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(uidText(wide.cid), kClassIdText);
    EXPECT_STREQ(wide.category, "Audio Module Class");
    // The names, vendor and versions are UTF-16 in this struct and are narrowed for comparison,
    // while the category and sub-categories stay plain char.
    EXPECT_EQ(narrow(wide.name), "Tockwhirl3");
    EXPECT_EQ(narrow(wide.vendor), "larkwisper");
    EXPECT_EQ(narrow(wide.version), "1.0.0");
    EXPECT_EQ(narrow(wide.sdkVersion), "VST 3.7.14");
    EXPECT_STREQ(wide.subCategories, "Fx|Tools");
    EXPECT_EQ(third->getClassInfoUnicode(1, &wide), kInvalidArgument);
    third->release();
}

TEST_F(Factory, RefusesUnknownInterfacesAndClasses) {
    // Pointing the variable at itself gives it a value that is not null, so a null afterwards can
    // only have been written by the refused call.
    void* object = &object;
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    object = &object;
    EXPECT_EQ(factory->createInstance(info.cid, IBStream::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    char otherClass[16] = {};
    object = &object;
    // Which error comes back is left open here; what counts is that the call fails and clears the
    // pointer.
    EXPECT_NE(factory->createInstance(otherClass, IComponent::iid, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
    // With nowhere to put the object, the call has to refuse before it writes through the null
    // pointer.
    EXPECT_EQ(factory->createInstance(info.cid, IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(Factory, MakesAComponentThatIsAlsoProcessorAndController) {
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    for (const UidBytes& iid : {IAudioProcessor::iid, IEditController::iid, IPluginBase::iid,
                                FUnknown::iid, IComponent::iid}) {
        // Cleared before each query, so that a pointer left from the round before cannot pass for
        // a new result.
        object = nullptr;
        EXPECT_EQ(component->queryInterface(iid, &object), kResultOk);
        ASSERT_NE(object, nullptr);
        // The query's reference is dropped at once. The interfaces all derive from FUnknown, so
        // release can be reached without knowing which one was asked for.
        static_cast<FUnknown*>(object)->release();
    }
    // An editor, a connection point or a unit list it does not have.
    const UidBytes absent[] = {makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29),
                               makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1),
                               makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1)};
    for (const UidBytes& iid : absent) {
        object = &object;
        EXPECT_EQ(component->queryInterface(iid, &object), kNoInterface);
        EXPECT_EQ(object, nullptr);
    }
    // release returns the references left. A count of 0 shows that each query above was balanced
    // and the refused ones added none; `component` must not be used after this.
    EXPECT_EQ(component->release(), 0u);
}

}  // namespace
