// The bypass switch as hosts use it: while on, the input reaches the output bit for bit (in both
// sample sizes, in separate and shared buffers) and the engine stands still; switched off, the
// click starts afresh exactly as after the activation. And what the processor tells a host of
// the transport it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::ReferenceClock;
using tw3::vst3host::StereoBlock;

constexpr double kRate = 48000.0;
constexpr int32 kMaxBlock = 1024;
constexpr ParamID kBypass = 6;

// A signal no click makes: a different value on every frame, edge cases of the format among them.
template <typename Sample>
void fillInput(Sample* left, Sample* right, int32 frames, uint32_t& walk) {
    const Sample special[] = {Sample(-0.0), std::numeric_limits<Sample>::denorm_min(), Sample(1.0),
                              Sample(-1.0), Sample(3.5)};
    for (int32 i = 0; i < frames; ++i) {
        walk = walk * 1664525u + 1013904223u;
        left[i] =
            walk % 97 == 0 ? special[walk % 5] : Sample(static_cast<int32>(walk) / 4294967296.0);
        right[i] = Sample(static_cast<double>(walk >> 8) / 16777216.0 - 0.5);
    }
}

struct BypassCase {
    std::string name;
    bool doublePrecision;
    bool sharedBuffers;  // the host hands the same buffers as input and output
};

void PrintTo(const BypassCase& c, std::ostream* os) { *os << c.name; }

class Bypass : public ::testing::TestWithParam<BypassCase> {
protected:
    template <typename Sample>
    void run() {
        const int32 symbolic = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
        Plugin plugin;
        std::srand(77);
        plugin.start(kRate, kMaxBlock, symbolic);
        ReferenceClock reference(kRate);
        std::srand(77);
        reference.reset();
        StereoBlock<Sample> block(kMaxBlock);
        ParameterChanges queues;
        std::vector<Sample> left(kMaxBlock), right(kMaxBlock), inL(kMaxBlock), inR(kMaxBlock);
        uint32_t walk = 5;

        const auto process = [&](int32 frames) {
            fillInput(inL.data(), inR.data(), frames, walk);
            Sample* inputs[2] = {block.inputLeft(), block.inputRight()};
            if (GetParam().sharedBuffers) {
                std::copy_n(inL.data(), frames, block.left());
                std::copy_n(inR.data(), frames, block.right());
                inputs[0] = block.left();
                inputs[1] = block.right();
            } else {
                std::copy_n(inL.data(), frames, block.inputLeft());
                std::copy_n(inR.data(), frames, block.inputRight());
            }
            ProcessData& data = block.data(frames, &queues);
            Sample** channels = inputs;
            if constexpr (sizeof(Sample) == sizeof(float)) {
                data.inputs->channelBuffers32 = channels;
            } else {
                data.inputs->channelBuffers64 = channels;
            }
            ASSERT_EQ(plugin.processor->process(data), kResultOk);
        };
        const auto expectFrames = [&](const std::vector<Sample>& l, const std::vector<Sample>& r,
                                      int32 from, int32 to, const char* what) {
            for (int32 i = from; i < to; ++i) {
                const auto at = static_cast<std::size_t>(i);
                ASSERT_TRUE(std::memcmp(&block.left()[i], &l[at], sizeof(Sample)) == 0 &&
                            std::memcmp(&block.right()[i], &r[at], sizeof(Sample)) == 0)
                    << what << ", frame " << i << ": " << block.left()[i] << " / "
                    << block.right()[i] << ", expected " << l[at] << " / " << r[at];
            }
        };

        // The click plays; bypass goes on at frame 100 of a block.
        queues.clear();
        for (int b = 0; b < 6; ++b) {
            ASSERT_NO_FATAL_FAILURE(process(kMaxBlock));
            reference.render(left.data(), right.data(), kMaxBlock, {});
            ASSERT_NO_FATAL_FAILURE(expectFrames(left, right, 0, kMaxBlock, "playing"));
        }
        queues.add(kBypass, 100, 1.0);
        ASSERT_NO_FATAL_FAILURE(process(kMaxBlock));
        reference.render(left.data(), right.data(), 100, {});
        ASSERT_NO_FATAL_FAILURE(expectFrames(left, right, 0, 100, "before bypass"));
        ASSERT_NO_FATAL_FAILURE(expectFrames(inL, inR, 100, kMaxBlock, "bypassed"));
        EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 1.0);

        // Bypassed: every frame of blocks of any size is the input.
        queues.clear();
        for (const int32 frames : {1, 64, 333, kMaxBlock, 7, 512}) {
            ASSERT_NO_FATAL_FAILURE(process(frames));
            ASSERT_NO_FATAL_FAILURE(expectFrames(inL, inR, 0, frames, "bypassed"));
        }

        // Off at frame 37: from there the click is a fresh activation's, as if the engine had
        // been reset there, whatever it played before.
        queues.add(kBypass, 37, 0.0);
        ASSERT_NO_FATAL_FAILURE(process(kMaxBlock));
        ASSERT_NO_FATAL_FAILURE(expectFrames(inL, inR, 0, 37, "bypassed"));
        Plugin fresh;
        std::srand(77);
        fresh.start(kRate, kMaxBlock, symbolic);
        StereoBlock<Sample> freshBlock(kMaxBlock);
        ASSERT_EQ(fresh.process(freshBlock, kMaxBlock - 37), kResultOk);
        std::vector<Sample> freshL(kMaxBlock), freshR(kMaxBlock);
        std::copy_n(freshBlock.left(), kMaxBlock - 37, freshL.begin() + 37);
        std::copy_n(freshBlock.right(), kMaxBlock - 37, freshR.begin() + 37);
        ASSERT_NO_FATAL_FAILURE(expectFrames(freshL, freshR, 37, kMaxBlock, "after bypass"));
        queues.clear();
        for (int b = 0; b < 4; ++b) {
            ASSERT_NO_FATAL_FAILURE(process(kMaxBlock));
            ASSERT_EQ(fresh.process(freshBlock, kMaxBlock), kResultOk);
            std::copy_n(freshBlock.left(), kMaxBlock, freshL.begin());
            std::copy_n(freshBlock.right(), kMaxBlock, freshR.begin());
            ASSERT_NO_FATAL_FAILURE(expectFrames(freshL, freshR, 0, kMaxBlock, "after bypass"));
        }
    }
};

TEST_P(Bypass, PassesTheInputAndStartsAfreshWhenOff) {
    if (GetParam().doublePrecision) {
        run<double>();
    } else {
        run<float>();
    }
}

INSTANTIATE_TEST_SUITE_P(Vst3, Bypass,
                         ::testing::Values(BypassCase{"Float", false, false},
                                           BypassCase{"Double", true, false},
                                           BypassCase{"FloatSharedBuffers", false, true},
                                           BypassCase{"DoubleSharedBuffers", true, true}),
                         tw3::test::CaseNames());

// Bypassed with no input bus, or one channel of it, the missing channels are silence.
TEST(Bypass, MissingInputIsSilence) {
    Plugin plugin;
    plugin.start(kRate, 256, kSample32);
    plugin.controller->setParamNormalized(kBypass, 1.0);
    StereoBlock<float> block(256);
    ProcessData& none = block.data(256, nullptr);
    none.numInputs = 0;
    ASSERT_EQ(plugin.processor->process(none), kResultOk);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(block.left()[i] + block.right()[i], 0.0f) << i;
    ProcessData& mono = block.data(256, nullptr);
    mono.inputs->numChannels = 1;
    ASSERT_EQ(plugin.processor->process(mono), kResultOk);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(block.left()[i], block.inputLeft()[i]) << i;
        ASSERT_EQ(block.right()[i], 0.0f) << i;
    }
}

// The processor asks for what the follow mode reads: the musical position, the bar's start, the
// tempo, the meter and whether the transport rolls; nothing else.
TEST(ProcessContextRequirements, AskForTheTransportTheFollowModeReads) {
    Plugin plugin;
    void* object = nullptr;
    ASSERT_EQ(plugin.component->queryInterface(IProcessContextRequirements::iid, &object),
              kResultOk);
    ASSERT_NE(object, nullptr);
    auto* requirements = static_cast<IProcessContextRequirements*>(object);
    EXPECT_EQ(requirements->getProcessContextRequirements(),
              uint32{IProcessContextRequirements::kNeedProjectTimeMusic |
                     IProcessContextRequirements::kNeedBarPositionMusic |
                     IProcessContextRequirements::kNeedTempo |
                     IProcessContextRequirements::kNeedTimeSignature |
                     IProcessContextRequirements::kNeedTransportState});
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0x4CCu);
    requirements->release();
    // The same object answers through the processor too.
    ASSERT_EQ(plugin.processor->queryInterface(IProcessContextRequirements::iid, &object),
              kResultOk);
    static_cast<IProcessContextRequirements*>(object)->release();
}

}  // namespace
