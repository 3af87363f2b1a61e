// The calls a host makes around processing, in the order Ardour 7 makes them and in the reverse,
// the buses and their arrangements, and the reset that each activation makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::hostApplication;
using tw3::vst3host::MemoryStream;
using tw3::vst3host::narrow;
using tw3::vst3host::Plugin;
using tw3::vst3host::ReferenceClock;
using tw3::vst3host::StereoBlock;

// These tests drive one plug-in instance through the host's calls and check each result code, the
// bus descriptions, the reference count and the sound after an activation. The lifecycle cases run
// from initialize to terminate, with process between in the parameterised one. The activation
// cases compare the plug-in with a reference clock or with the next number of std::rand. That
// generator is state shared by the whole process, so where srand stands among the calls decides
// what these cases prove.
constexpr double kRate = 48000.0;
constexpr int32 kBlock = 1024;

// What Ardour's scanner does with a class: no activation before the deactivation.
TEST(Lifecycle, ScannerSequenceSucceeds) {
    Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    // The controller is left alone here: a scan initialises and terminates only the component, and
    // that has to work by itself.
    EXPECT_EQ(plugin.component->initialize(&hostApplication()), kResultOk);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample64), kResultTrue);
    // The value 2 is neither kSample32 nor kSample64, so the answer must be a plain no, not an
    // error.
    EXPECT_EQ(plugin.processor->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kOutput), 0);
    // Nothing was switched on before this, so both switches must accept being turned off when they
    // are already off.
    EXPECT_EQ(plugin.processor->setProcessing(0), kResultOk);
    EXPECT_EQ(plugin.component->setActive(0), kResultOk);
    EXPECT_EQ(plugin.component->terminate(), kResultOk);
}

// One run of the sequence; the flag picks the order within each phase, while the phases themselves
// keep their places.
struct Order {
    std::string name;
    bool reverse;
};

void PrintTo(const Order& c, std::ostream* os) { *os << c.name; }

class LifecycleOrder : public ::testing::TestWithParam<Order> {};

// A project's instance from creation to close, in Ardour's order, and the same steps with each
// phase's calls reversed: the controller initialised before the component, activation before
// the set-up, terminate of the component before the controller's.
TEST_P(LifecycleOrder, EveryStepSucceedsAndTheInstanceProcesses) {
    const bool reverse = GetParam().reverse;
    Plugin plugin;
    ASSERT_TRUE(plugin.valid());
    // Both interfaces are held as their common base, so one swap turns round the initialisation
    // and the termination together. Forward, the component is initialised first and terminated
    // last; reversed, the controller is.
    IPluginBase* first = plugin.component;
    IPluginBase* second = plugin.controller;
    if (reverse) std::swap(first, second);
    EXPECT_EQ(first->initialize(&hostApplication()), kResultOk);
    EXPECT_EQ(second->initialize(&hostApplication()), kResultOk);
    EXPECT_EQ(plugin.controller->setComponentHandler(&tw3::vst3host::componentHandler()),
              kResultOk);

    MemoryStream sync;
    EXPECT_EQ(plugin.component->getState(&sync), kResultOk);
    // Writing the state leaves the stream's position at its end. Without the seek the controller
    // would start reading there and find none of the component's state.
    sync.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(plugin.controller->setComponentState(&sync), kResultOk);

    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    // The arrangements need to be named variables because setBusArrangements takes pointers to
    // non-const values.
    SpeakerArrangement stereoIn = SpeakerArr::kStereo, stereoOut = SpeakerArr::kStereo;
    // The two steps are lambdas so that both orders make exactly the same calls with the same
    // arguments; only their sequence differs.
    const auto setUp = [&] { EXPECT_EQ(plugin.processor->setupProcessing(setup), kResultOk); };
    const auto buses = [&] {
        EXPECT_EQ(plugin.component->activateBus(kAudio, kInput, 0, 1), kResultTrue);
        EXPECT_EQ(plugin.component->activateBus(kAudio, kOutput, 0, 1), kResultTrue);
        EXPECT_EQ(plugin.processor->setBusArrangements(&stereoIn, 1, &stereoOut, 1), kResultTrue);
    };
    if (reverse) {
        buses();
        setUp();
        // Processing is switched on while the component is still inactive, the opposite of the
        // usual nesting. The plug-in may not make either switch depend on the other.
        EXPECT_EQ(plugin.processor->setProcessing(1), kResultOk);
        EXPECT_EQ(plugin.component->setActive(1), kResultOk);
    } else {
        setUp();
        buses();
        EXPECT_EQ(plugin.component->setActive(1), kResultOk);
        EXPECT_EQ(plugin.processor->setProcessing(1), kResultOk);
    }
    EXPECT_EQ(plugin.processor->getLatencySamples(), 0u);

    StereoBlock<float> block(kBlock);
    // Four blocks of 1024 frames show that processing works after either order. Only the result
    // code is checked here, not the samples.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plugin.process(block, kBlock), kResultOk);

    if (reverse) {
        // The reversed run takes activation away while processing is still on, so setProcessing(0)
        // then reaches an inactive component.
        EXPECT_EQ(plugin.component->setActive(0), kResultOk);
        EXPECT_EQ(plugin.processor->setProcessing(0), kResultOk);
    } else {
        EXPECT_EQ(plugin.processor->setProcessing(0), kResultOk);
        EXPECT_EQ(plugin.component->setActive(0), kResultOk);
    }
    // The handler is detached while the controller is still initialised; a null handler must be
    // accepted as the way to do this.
    EXPECT_EQ(plugin.controller->setComponentHandler(nullptr), kResultOk);
    // Termination runs from the second initialised to the first, so each run closes in the
    // opposite order to its opening.
    EXPECT_EQ(second->terminate(), kResultOk);
    EXPECT_EQ(first->terminate(), kResultOk);
}

INSTANTIATE_TEST_SUITE_P(Vst3, LifecycleOrder,
                         ::testing::Values(Order{"ArdourOrder", false}, Order{"Reversed", true}),
                         tw3::test::CaseNames());

// The component and the controller are two interfaces of one object with one reference count.
// createInstance gives the first reference and queryInterface the second, so addRef must answer 3.
// The releases then count 2, 1 and 0, the last one made through the other interface. Separate
// counts for the two interfaces would break these numbers.
TEST(Lifecycle, TheLastReleaseEndsTheInstance) {
    IPluginFactory* factory = tw3::vst3host::builtModule().factory();
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    ASSERT_EQ(component->queryInterface(IEditController::iid, &object), kResultOk);
    auto* controller = static_cast<IEditController*>(object);
    EXPECT_EQ(component->addRef(), 3u);
    EXPECT_EQ(component->release(), 2u);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(controller->release(), 0u);
    // The factory is given back only after the instance has gone, and neither instance pointer may
    // be used from here on.
    factory->release();
}

TEST(Buses, OneStereoMainBusEachWay) {
    Plugin plugin;
    // Input and output must answer alike in everything but the direction and the name, so one body
    // checks both.
    for (const BusDirection direction : {kInput, kOutput}) {
        BusInfo bus{};
        ASSERT_EQ(plugin.component->getBusInfo(kAudio, direction, 0, bus), kResultTrue);
        EXPECT_EQ(bus.mediaType, kAudio);
        EXPECT_EQ(bus.direction, direction);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(narrow(bus.name), direction == kInput ? "Input" : "Output");
        EXPECT_EQ(bus.busType, kMain);
        // Equality, not a bit test: the default-active flag has to be set and no other flag with
        // it.
        EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
        // With one audio bus each way, index 1 is the first that does not exist. For events even
        // index 0 is out of range.
        EXPECT_EQ(plugin.component->getBusInfo(kAudio, direction, 1, bus), kInvalidArgument);
        EXPECT_EQ(plugin.component->getBusInfo(kEvent, direction, 0, bus), kInvalidArgument);
        EXPECT_EQ(plugin.component->activateBus(kAudio, direction, 1, 1), kInvalidArgument);
        // Starting from 0 makes sure that the stereo value seen below was written by the call and
        // was not there before.
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(plugin.processor->getBusArrangement(direction, 0, arrangement), kResultTrue);
        EXPECT_EQ(arrangement, SpeakerArr::kStereo);
        EXPECT_EQ(plugin.processor->getBusArrangement(direction, 1, arrangement), kInvalidArgument);
    }
    // The click never ends, whatever the input does.
    EXPECT_EQ(plugin.processor->getTailSamples(), kInfiniteTail);
}

// One proposal from a host, with an entry for each bus; the length of each list is the bus count
// passed to the plug-in.
struct Arrangement {
    std::string name;
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
    bool accepted;
};

void PrintTo(const Arrangement& c, std::ostream* os) { *os << c.name; }

class BusArrangement : public ::testing::TestWithParam<Arrangement> {};

TEST_P(BusArrangement, OnlyStereoInAndOutIsAccepted) {
    Plugin plugin;
    // A copy is taken because the parameter is const and the call wants non-const pointers.
    Arrangement a = GetParam();
    // An empty list goes in as a null pointer with a count of 0, stated outright because data() of
    // an empty vector need not be null. The plug-in must therefore look at the counts before it
    // reads through the pointers.
    const tresult result = plugin.processor->setBusArrangements(
        a.inputs.empty() ? nullptr : a.inputs.data(), static_cast<int32>(a.inputs.size()),
        a.outputs.empty() ? nullptr : a.outputs.data(), static_cast<int32>(a.outputs.size()));
    EXPECT_EQ(result, a.accepted ? kResultTrue : kResultFalse);
    // A refused arrangement leaves the buses stereo.
    SpeakerArrangement in = 0, out = 0;
    // The same check serves the accepted case, since the one arrangement that is accepted is
    // stereo as well.
    EXPECT_EQ(plugin.processor->getBusArrangement(kInput, 0, in), kResultTrue);
    EXPECT_EQ(plugin.processor->getBusArrangement(kOutput, 0, out), kResultTrue);
    EXPECT_EQ(in, SpeakerArr::kStereo);
    EXPECT_EQ(out, SpeakerArr::kStereo);
}

constexpr SpeakerArrangement kStereo = SpeakerArr::kStereo;
constexpr SpeakerArrangement kMono = SpeakerArr::kMono;
// Six bits are set, one for each speaker, so this is a single bus of six channels.
constexpr SpeakerArrangement kFivePointOne = 0x3F;

// NoInputToStereo and EmptyToStereo differ: the first offers no input bus at all, the second
// offers one bus without speakers. TwoStereoOutputs has only valid arrangements but one bus too
// many, so a check of the first entry alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Vst3, BusArrangement,
    ::testing::Values(Arrangement{"StereoToStereo", {kStereo}, {kStereo}, true},
                      Arrangement{"MonoToMono", {kMono}, {kMono}, false},
                      Arrangement{"StereoToMono", {kStereo}, {kMono}, false},
                      Arrangement{"MonoToStereo", {kMono}, {kStereo}, false},
                      Arrangement{"NoInputToStereo", {}, {kStereo}, false},
                      Arrangement{"StereoToNoOutput", {kStereo}, {}, false},
                      Arrangement{"EmptyToStereo", {SpeakerArr::kEmpty}, {kStereo}, false},
                      Arrangement{"SurroundToSurround", {kFivePointOne}, {kFivePointOne}, false},
                      Arrangement{"TwoStereoOutputs", {kStereo}, {kStereo, kStereo}, false}),
    tw3::test::CaseNames());

// The seeds the engine draws at a reset come from the C library's generator, so seeding it the
// same way before the activation and before the reference's reset makes the noise agree.
TEST(Activation, EachActivationRestartsTheClickWithNewSeeds) {
    Plugin plugin;
    // The seed is set before start because start activates the plug-in. The reference is seeded
    // again just before its own reset, so both draw the same numbers from the beginning of the
    // sequence.
    std::srand(31);
    plugin.start(kRate, kBlock, kSample32);
    StereoBlock<float> block(kBlock);
    ReferenceClock reference(kRate);
    std::srand(31);
    reference.reset();
    std::vector<float> left(kBlock), right(kBlock);
    // Forty blocks of 1024 frames are 40,960 frames, about 0.85 seconds at 48 kHz.
    for (int b = 0; b < 40; ++b) {
        ASSERT_EQ(plugin.process(block, kBlock), kResultOk);
        reference.render(left.data(), right.data(), kBlock, {});
        // The samples must be equal, with no tolerance, and the first block that differs ends the
        // test, so the number printed is where the two part.
        ASSERT_EQ(std::vector<float>(block.left(), block.left() + kBlock), left) << "block " << b;
        ASSERT_EQ(std::vector<float>(block.right(), block.right() + kBlock), right)
            << "block " << b;
    }

    // Deactivated and active again: the click starts over, from seeds drawn afresh.
    ASSERT_EQ(plugin.component->setActive(0), kResultOk);
    // A seed other than 31 is needed: with the same one, an activation that kept its old seeds
    // would pass too.
    std::srand(32);
    ASSERT_EQ(plugin.component->setActive(1), kResultOk);
    std::srand(32);
    reference.reset();
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(plugin.process(block, kBlock), kResultOk);
        reference.render(left.data(), right.data(), kBlock, {});
        ASSERT_EQ(std::vector<float>(block.left(), block.left() + kBlock), left) << "block " << b;
        ASSERT_EQ(std::vector<float>(block.right(), block.right() + kBlock), right)
            << "block " << b;
    }
}

TEST(Activation, DeactivationAndProcessingSwitchesDrawNoSeeds) {
    Plugin plugin;
    plugin.start(kRate, kBlock, kSample32);
    std::srand(5);
    // This is the first number after seeding with 5. The generator is then seeded again, so if any
    // call in between drew even one number, the last line would get a later one.
    const int expected = std::rand();
    std::srand(5);
    EXPECT_EQ(plugin.processor->setProcessing(0), kResultOk);
    EXPECT_EQ(plugin.component->setActive(0), kResultOk);
    // Every field differs from what start was given, so the set-up has real changes to take in,
    // and it still may not draw. It comes after the deactivation.
    ProcessSetup setup{kOffline, kSample64, 4096, 96000.0};
    EXPECT_EQ(plugin.processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(std::rand(), expected);
}

}  // namespace
