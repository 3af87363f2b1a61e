// The bundle's two entries: the Component Manager entry answers CanDo for exactly the requests
// the factory's Lookup hands out methods for, and each route refuses what it should.
#include <gtest/gtest.h>

#include "au/registration.h"
#include "au_host/host.h"

namespace {

// Requests of the Audio Unit range that an effect serves, and some it does not.
constexpr SInt16 kServed[] = {kAudioUnitInitializeSelect,
                              kAudioUnitUninitializeSelect,
                              kAudioUnitGetPropertyInfoSelect,
                              kAudioUnitGetPropertySelect,
                              kAudioUnitSetPropertySelect,
                              kAudioUnitGetParameterSelect,
                              kAudioUnitSetParameterSelect,
                              kAudioUnitResetSelect,
                              kAudioUnitAddPropertyListenerSelect,
                              kAudioUnitRemovePropertyListenerSelect,
                              kAudioUnitRenderSelect,
                              kAudioUnitAddRenderNotifySelect,
                              kAudioUnitRemoveRenderNotifySelect,
                              kAudioUnitScheduleParametersSelect,
                              kAudioUnitRemovePropertyListenerWithUserDataSelect};
// The four hexadecimal entries are plain selector numbers. 0x0100 lies above the sweep in the
// first test, which ends at 0x30, so this table is what covers it there. Register and Target are
// Component Manager requests too, but the entry must deny them, unlike the four standard ones.
constexpr SInt16 kNotServed[] = {kAudioUnitRange,
                                 SInt16{0x0008},
                                 SInt16{0x000C},
                                 SInt16{0x000D},
                                 kAudioUnitComplexRenderSelect,
                                 kAudioUnitProcessSelect,
                                 kAudioUnitProcessMultipleSelect,
                                 SInt16{0x0100},
                                 kComponentRegisterSelect,
                                 kComponentTargetSelect};

// A Mac host sends no Component Manager request blocks and hands out no interface to look into.
#if defined(TW3_AU_SUBSTITUTE_FRAMEWORKS)

TEST(Routes, LookupHandsOutAMethodExactlyWhereCanDoSaysYes) {
    HostedUnit entry(Route::entry);
    HostedUnit factory(Route::factory);
    for (SInt16 selector : kServed) {
        EXPECT_EQ(entry.Call(kComponentCanDoSelect, {Slot(selector)}), 1) << selector;
        EXPECT_NE(factory.Lookup(selector), nullptr) << selector;
    }
    for (SInt16 selector : kNotServed) {
        EXPECT_EQ(entry.Call(kComponentCanDoSelect, {Slot(selector)}), 0) << selector;
        EXPECT_EQ(factory.Lookup(selector), nullptr) << selector;
    }
    // The tables above pin the answers for known selectors; this sweep only demands that both
    // routes agree, so a selector added to one route alone fails here even if no table lists it.
    for (SInt16 selector = -12; selector <= 0x30; ++selector) {
        // The standard selectors are negative and run from Version (-4) up to Open (-1), so
        // Version is the lower bound. They are skipped because the entry says yes to them as
        // component requests, not as methods to look up.
        const bool standard =
            selector >= kComponentVersionSelect && selector <= kComponentOpenSelect;
        if (standard) continue;
        // Comparing with 1 makes an error code count as a no, just like 0.
        EXPECT_EQ(entry.Call(kComponentCanDoSelect, {Slot(selector)}) == 1,
                  factory.Lookup(selector) != nullptr)
            << selector;
    }
}

TEST(Routes, EntryAnswersTheStandardComponentRequests) {
    HostedUnit unit(Route::entry);
    for (SInt16 selector : {kComponentOpenSelect, kComponentCloseSelect, kComponentCanDoSelect,
                            kComponentVersionSelect}) {
        EXPECT_EQ(unit.Call(kComponentCanDoSelect, {Slot(selector)}), 1) << selector;
    }
    // 65536 is 0x00010000: the major number sits in the upper 16 bits, with minor and patch in the
    // two bytes below, both zero here.
    EXPECT_EQ(unit.Version(), 65536) << "1.0.0";
    EXPECT_EQ(static_cast<UInt64>(unit.Version()), Registration().version);
    // Actually calling an unserved selector gives an error of its own, where CanDo for the same
    // number merely answers 0.
    EXPECT_EQ(unit.Call(0x0100, {}), badComponentSelector);
}

TEST(Routes, EntryRefusesRequestsWithoutAnInstanceOrWithShortBlocks) {
    HostedUnit unit(Route::entry);
    // An array of long gives the block the alignment its header and arguments need, and zeroing it
    // leaves the flags clear.
    long block[4] = {};
    auto* params = reinterpret_cast<ComponentParameters*>(block);
    params->what = kAudioUnitGetParameterSelect;
    params->paramSize = 2 * sizeof(long);  // four arguments are due
    EXPECT_EQ(unit.Call(kAudioUnitGetParameterSelect, {Slot(0u), Slot(0u)}), kAudio_ParamError);
    params->what = kComponentVersionSelect;
    params->paramSize = 0;
    // Version takes no arguments, so a size of 0 is complete and the null instance is the only
    // reason left to refuse.
    EXPECT_EQ(BundleEntry()(params, nullptr), badComponentInstance);
    // CanDo without its selector must be an error; a 0 would read as "not supported".
    EXPECT_EQ(unit.Call(kComponentCanDoSelect, {}), kAudio_ParamError);
}

#endif

TEST(Routes, FactoryGivesEachInstanceItsOwnInterfaceAndOpensItOnce) {
    const AudioComponentFactoryFunction factory = BundleFactory();
    AudioComponentPlugInInterface* first = factory(&Registration().description);
    AudioComponentPlugInInterface* second = factory(&Registration().description);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->reserved, nullptr);
    // Lookup is one function shared by both interfaces, so a method can tell instances apart only
    // by the self pointer it is passed.
    EXPECT_EQ(first->Lookup, second->Lookup);

    // A method of an interface that was never opened refuses instead of reaching no object.
    const auto initialize =
        reinterpret_cast<AudioUnitInitializeProc>(first->Lookup(kAudioUnitInitializeSelect));
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(first), kAudio_ParamError);
    // The refused Open leaves the interface unopened, which is the state the Close below relies
    // on.
    EXPECT_EQ(first->Open(first, nullptr), kAudio_ParamError);
    EXPECT_EQ(first->Close(first), noErr) << "an interface that never opened closes cleanly";

    // The host supplies the component instance that Open requires, and it lives until the end of
    // the test, after the interface is closed.
    HostedUnit host(Route::factory);
    EXPECT_EQ(second->Open(second, host.Instance()), noErr);
    EXPECT_EQ(second->Open(second, host.Instance()), kAudio_ParamError) << "opened already";
    // The pointer was looked up through the first interface, already closed, yet it works on the
    // second. Success also shows that the refused second Open left the first one intact.
    EXPECT_EQ(initialize(second), noErr);
    // Close comes straight after initialising, with no uninitialise between, and must still
    // succeed.
    EXPECT_EQ(second->Close(second), noErr);
}

TEST(Routes, BothEntriesAreExportedAndTheInfoPlistNamesTheFactory) {
    EXPECT_EQ(Registration().factoryFunction, kComponentFactoryName);
    EXPECT_NE(BundleSymbol(kComponentFactoryName), nullptr);
    EXPECT_NE(BundleSymbol(kComponentEntryName), nullptr);
    // Equal addresses show that the factory the other tests call is the exported symbol itself;
    // the cast is needed because a function pointer does not compare with void*.
    EXPECT_EQ(reinterpret_cast<void*>(BundleFactory()), BundleSymbol(kComponentFactoryName));
}

}  // namespace
