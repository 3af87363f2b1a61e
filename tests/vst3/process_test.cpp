// The click the plug-in plays: block sizes from 1 to 4096 frames in both sample sizes, with
// parameter changes at any frame of a block, bit for bit against the engine split at the same
// frames; blocks without buffers; and finite output within -1..1 whatever a host sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "test_support/walk.h"
#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::test::Walk;
using tw3::vst3host::Change;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::ReferenceClock;
using tw3::vst3host::StereoBlock;

// Drives a started plug-in block by block and holds its output against a reference clock that
// renders the same frames with the same list of changes. The comparison is exact, so both sides
// must begin alike: the tests seed std::rand with one number before starting the plug-in and again
// before resetting the reference. Changes travel to the plug-in as parameter queues and to the
// reference as a plain list, and the controller is read afterwards to see that it holds the
// resulting values. The remaining tests need no reference for what they refuse or bound: they use
// marker samples, result codes and a range check.
constexpr double kRate = 44100.0;

// Some blocks change nothing; others change a few parameters at frames anywhere in the block,
// its first and last frame and its end included, now and then twice at one frame or past the
// end. Each queue is in frame order, as hosts send them.
std::vector<Change> changesFor(Walk& walk, int32 frames) {
    // Draws parameters 0 to 4 only, the ones the reference's values are later compared for. One
    // value in eight is -0.5, so that clamping is exercised along with the ordinary values, which
    // run from 0 to 1 in steps of 0.0001.
    std::vector<Change> changes;
    if (walk.below(3) == 0) return changes;
    const uint32_t count = 1 + walk.below(6);
    for (uint32_t i = 0; i < count; ++i) {
        int32 offset = 0;
        switch (walk.below(5)) {
            case 0: offset = 0; break;
            case 1: offset = frames; break;
            // A frame past the end: in a block of 64 this is 71, while case 1 gives 64, one beyond
            // the last playable frame.
            case 2: offset = frames + 7; break;
            default: offset = static_cast<int32>(walk.below(static_cast<uint32_t>(frames) + 1));
        }
        const auto id = static_cast<ParamID>(walk.below(5));
        const double value = walk.below(8) == 0 ? -0.5 : walk.below(10001) / 10000.0;
        changes.push_back({offset, id, value});
    }
    // Offsets past the end compare as the end itself. In a block of 64, changes at 71 and 64 count
    // as equal, and the stable sort keeps them in the order drawn; an unstable one could swap two
    // values for the same parameter and so change which is applied last.
    std::stable_sort(changes.begin(), changes.end(), [frames](const Change& a, const Change& b) {
        return std::min(a.offset, frames) < std::min(b.offset, frames);
    });
    return changes;
}

struct BlockCase {
    std::string name;
    int32 frames;
    bool doublePrecision;
};

// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// The body is a member template because a TEST_P body cannot be one; the test below picks the
// sample type at run time. It has to return void, since ASSERT_ and FAIL leave the function with a
// plain return.
class SampleAccurate : public ::testing::TestWithParam<BlockCase> {
protected:
    template <typename Sample>
    void playsTheEngineBitForBit() {
        const int32 frames = GetParam().frames;
        const int32 symbolic = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
        Plugin plugin;
        // Must come before start, and the second seeding after it and before the reference's
        // reset. Anything drawn from std::rand during start would otherwise shift the sequence the
        // reference sees, and the exact comparison would fail.
        std::srand(1234);
        plugin.start(kRate, frames, symbolic);
        ReferenceClock reference(kRate);
        std::srand(1234);
        reference.reset();

        StereoBlock<Sample> block(frames);
        ParameterChanges queues;
        std::vector<Sample> left(static_cast<std::size_t>(frames)), right(left.size());
        // The seed depends on the block size alone, so the float and double cases of one size
        // receive the same changes. The unsigned product wraps, which is well defined.
        Walk walk(static_cast<uint32_t>(frames) * 2654435761u + 1u);
        // About three seconds, at least eight blocks.
        const int32 blocks = std::max<int32>(8, 3 * 44100 / frames);
        // The total length stays about the same while the number of calls varies: 132300 blocks of
        // 1 frame, but 32 blocks of 4096.
        for (int32 b = 0; b < blocks; ++b) {
            const std::vector<Change> changes = changesFor(walk, frames);
            queues.clear();
            for (const Change& c : changes) ASSERT_TRUE(queues.add(c.id, c.offset, c.value));
            ASSERT_EQ(plugin.process(block, frames, &queues), kResultOk);
            reference.render(left.data(), right.data(), frames, changes);
            for (int32 i = 0; i < frames; ++i) {
                const auto at = static_cast<std::size_t>(i);
                // Compared with no tolerance, and a NaN on either side also counts as different.
                // The first mismatch ends the case, because the following frames would mostly
                // repeat the same failure.
                if (block.left()[i] != left[at] || block.right()[i] != right[at]) {
                    FAIL() << "block " << b << ", frame " << i << ": plug-in " << block.left()[i]
                           << " / " << block.right()[i] << ", engine " << left[at] << " / "
                           << right[at];
                }
            }
            // A set bit would tell the host that a channel is silent and let it skip the buffer;
            // no block may claim that here.
            EXPECT_EQ(block.outputBus().silenceFlags, 0u);
        }
        // Every change reached the controller as it reached the engine.
        for (ParamID id = 0; id < 5; ++id) {
            // The reference holds floats, so its value is widened for the comparison; the
            // controller must hold exactly that float, not the double that was sent.
            EXPECT_EQ(plugin.controller->getParamNormalized(id),
                      static_cast<double>(reference.values()[id]));
        }
    }
};

TEST_P(SampleAccurate, PlaysTheEngineBitForBit) {
    if (GetParam().doublePrecision) {
        playsTheEngineBitForBit<double>();
    } else {
        playsTheEngineBitForBit<float>();
    }
}

// Twelve sizes in two precisions make 24 cases with names such as Block441Double. The name carries
// both parts because GoogleTest needs each name in a suite to be unique.
std::vector<BlockCase> blockCases() {
    std::vector<BlockCase> cases;
    for (const int32 frames : {1, 2, 3, 16, 64, 100, 441, 512, 1024, 2048, 4095, 4096}) {
        for (const bool precision : {false, true}) {
            cases.push_back({"Block" + std::to_string(frames) + (precision ? "Double" : "Float"),
                             frames, precision});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Vst3, SampleAccurate, ::testing::ValuesIn(blockCases()),
                         tw3::test::CaseNames());

// A host flushing parameters passes no buffers: the values change and the click does not move.
TEST(Process, BlocksWithoutBuffersOnlyChangeValues) {
    Plugin plugin;
    std::srand(9);
    plugin.start(kRate, 512, kSample64);
    ReferenceClock reference(kRate);
    std::srand(9);
    reference.reset();
    StereoBlock<double> block(512);
    std::vector<double> left(512), right(512);
    // Neither a bus with no channels nor one with a single channel is the stereo pair the click is
    // written to, so both must be handled as a flush.
    for (const int32 channels : {0, 1}) {
        ParameterChanges queues;
        queues.add(0, 100, 0.9);
        ProcessData& data = block.data(512, &queues);
        data.outputs->numChannels = channels;
        ASSERT_EQ(plugin.processor->process(data), kResultOk);
        EXPECT_EQ(plugin.controller->getParamNormalized(0), static_cast<double>(0.9f));
        // The bus gets its two channels back because the same block is used to play into further
        // down.
        data.outputs->numChannels = 2;
        // A marker outside the -1..1 range of the click, so that a write by the block without
        // outputs below cannot go unnoticed.
        block.left()[0] = 5.0;
    }
    ProcessData& none = block.data(512, nullptr);
    // Only the bus count says that there are no outputs; the sample buffers still exist, and the
    // marker shows whether they were touched.
    none.numOutputs = 0;
    ASSERT_EQ(plugin.processor->process(none), kResultOk);
    EXPECT_EQ(block.left()[0], 5.0) << "a block without outputs wrote into a buffer";

    // Played from the start at the new tempo, as if the flushes had not been there.
    ASSERT_EQ(plugin.process(block, 512), kResultOk);
    // The reference never rendered the flushed blocks. It gets the tempo once, at frame 0, so the
    // outputs agree only if the flushes kept the value 0.9 without advancing the click.
    reference.render(left.data(), right.data(), 512, {{0, 0, 0.9}});
    EXPECT_EQ(std::vector<double>(block.left(), block.left() + 512), left);
}

TEST(Process, RefusesUnknownSampleSizesAndNegativeLengths) {
    Plugin plugin;
    plugin.start(kRate, 64, kSample32);
    StereoBlock<float> block(64);
    block.left()[0] = 3.0f;
    ProcessData& data = block.data(64, nullptr);
    // The SDK numbers its two sample sizes 0 and 1, so 2 is the first value that names neither.
    data.symbolicSampleSize = 2;
    EXPECT_EQ(plugin.processor->process(data), kInvalidArgument);
    ProcessData& negative = block.data(-1, nullptr);
    EXPECT_EQ(plugin.processor->process(negative), kInvalidArgument);
    EXPECT_EQ(block.left()[0], 3.0f);
    // Here the unknown sample size is 7, in the set-up. The set-up answers kResultFalse, whereas
    // process answers kInvalidArgument, and the two codes are checked separately.
    ProcessSetup odd{kRealtime, 7, 64, kRate};
    EXPECT_EQ(plugin.processor->setupProcessing(odd), kResultFalse);
}

struct ExtremeValue {
    std::string name;
    double value;
};

void PrintTo(const ExtremeValue& c, std::ostream* os) { *os << c.name; }

class AnyHostValue : public ::testing::TestWithParam<ExtremeValue> {};

// Any value in any parameter, from the queues and through the controller, at any sample rate a
// set-up may name: every sample finite within -1..1.
TEST_P(AnyHostValue, KeepsTheOutputFiniteWithinOne) {
    // Each value runs at five rates in two sample sizes, with a new plug-in for each pair so that
    // nothing carries over from the pair before.
    const double value = GetParam().value;
    for (const double rate : {0.0, 8000.0, 44100.0, 768000.0, 1e12}) {
        for (const int32 symbolic : {kSample32, kSample64}) {
            Plugin plugin;
            plugin.start(rate, 256, symbolic);
            StereoBlock<float> floats(256);
            StereoBlock<double> doubles(256);
            ParameterChanges queues;
            for (int b = 0; b < 64; ++b) {
                queues.clear();
                // Three different parameters change per block. In block 3, parameter 3 gets the
                // extreme value at frame 3, parameter 0 gets 3/6 = 0.5 at frame 0, and parameter 4
                // gets the extreme value through the controller. Over 64 blocks each of the five
                // meets the extreme value by both routes, in between ordinary ones.
                const auto id = static_cast<ParamID>(b % 5);
                queues.add(id, b % 256, value);
                queues.add((id + 2) % 5, 0, static_cast<double>(b % 7) / 6.0);
                plugin.controller->setParamNormalized((id + 1) % 5, value);
                if (symbolic == kSample32) {
                    ASSERT_EQ(plugin.process(floats, 256, &queues), kResultOk);
                } else {
                    ASSERT_EQ(plugin.process(doubles, 256, &queues), kResultOk);
                }
                for (int i = 0; i < 256; ++i) {
                    // Widening a float to double is exact, so one check with the same limit serves
                    // both sample sizes.
                    const double l = symbolic == kSample32 ? static_cast<double>(floats.left()[i])
                                                           : doubles.left()[i];
                    const double r = symbolic == kSample32 ? static_cast<double>(floats.right()[i])
                                                           : doubles.right()[i];
                    ASSERT_TRUE(std::isfinite(l) && std::fabs(l) <= 1.0 && std::isfinite(r) &&
                                std::fabs(r) <= 1.0)
                        << rate << " Hz, block " << b << ", frame " << i << ": " << l << " / " << r;
                }
            }
        }
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Several of these change when narrowed to a 32-bit float: the values just above and just below
// one both round to 1, the subnormal becomes 0, and 1e308 lies beyond the largest float.
INSTANTIATE_TEST_SUITE_P(
    Vst3, AnyHostValue,
    ::testing::Values(ExtremeValue{"Zero", 0.0}, ExtremeValue{"One", 1.0},
                      ExtremeValue{"NegativeZero", -0.0},
                      ExtremeValue{"NotANumber", std::numeric_limits<double>::quiet_NaN()},
                      ExtremeValue{"Infinity", kInf}, ExtremeValue{"MinusInfinity", -kInf},
                      ExtremeValue{"Huge", 1e308}, ExtremeValue{"MinusHuge", -1e308},
                      ExtremeValue{"Subnormal", std::numeric_limits<double>::denorm_min()},
                      ExtremeValue{"JustAboveOne", 1.0000000000000002},
                      ExtremeValue{"JustBelowOne", 0.99999999999999989}),
    tw3::test::CaseNames());

}  // namespace
