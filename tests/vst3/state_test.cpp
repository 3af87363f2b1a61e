// The state a host saves: the VST 2 effect's 20-byte chunk (the built VST 2 plug-in is loaded
// beside the module to compare), then the switches; written and read from the stream's current
// position; every state saved before the switches (the chunk alone) loading as it played, with
// the switches off; and streams that end early, fail or lie, which change nothing and report an
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "test_support/float_bytes.h"
#include "vst3_harness/vst3_host.h"
#include "vst_harness/instance.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::MemoryStream;
using tw3::vst3host::Plugin;
using Bytes = std::vector<unsigned char>;
using tw3::test::littleEndianFloats;

// The VST 2 effect of the same tree, for its chunks.
class Vst2Effect : public tw3::vsthost::Instance {
public:
    void set(VstInt32 index, float value) const { setParameter(index, value); }
    float get(VstInt32 index) const { return getParameter(index); }
    // The effect puts the address of its data in `data` and returns the size; the bytes are copied
    // out, so the result does not depend on the effect's buffer. No size or no address gives an
    // empty chunk.
    Bytes chunk() const {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return size > 0 && bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes{};
    }
    // Taken by value because dispatch() needs a pointer it could write through, which a const
    // vector does not give.
    void load(Bytes bytes) const {
        dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
    }
};

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The switches after the chunk: Follow host, then Bypass.
Bytes switches(bool followHost, bool bypass) {
    return littleEndianFloats({followHost ? 1.0f : 0.0f, bypass ? 1.0f : 0.0f});
}

// A new instance's switches.
constexpr bool kFollowInitial = true;
constexpr ParamID kFollowHost = 5;
constexpr ParamID kBypass = 6;

Bytes chunkOf(const Bytes& state) { return Bytes(state.begin(), state.begin() + 20); }

TEST(State, NewInstanceSavesTheVst2EffectsInitialChunkThenItsSwitches) {
    Plugin plugin;
    Vst2Effect vst2;
    ASSERT_TRUE(vst2) << vst2.problem();
    const Bytes expected = {0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC,
                            0x4C, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(plugin.state(), joined(expected, switches(kFollowInitial, false)));
    EXPECT_EQ(vst2.chunk(), expected);
}

// Both formats given the same values save the same chunk, and each loads the other's: the VST 3
// its own whole state, and the VST 2 effect's chunk as every state saved before the switches.
TEST(State, SameValuesSaveTheSameBytesAsTheVst2Effect) {
    const std::vector<std::array<float, 5>> settings = {{0.40052f, 0.13641f, 0.26486f, 1.0f, 0.0f},
                                                        {0.0f, 1.0f, 0.0f, 0.3f, 1.0f},
                                                        {1.0f, 0.0f, 1.0f, 0.0f, 0.123456789f},
                                                        {0.7f, 0.5f, 0.0625f, 0.6f, 0.999999f}};
    for (const auto& values : settings) {
        Plugin plugin;
        Vst2Effect vst2;
        for (std::size_t i = 0; i < 5; ++i) {
            plugin.controller->setParamNormalized(static_cast<ParamID>(i),
                                                  static_cast<double>(values[i]));
            vst2.set(static_cast<VstInt32>(i), values[i]);
        }
        const Bytes saved = plugin.state();
        ASSERT_EQ(saved.size(), 28u);
        ASSERT_EQ(chunkOf(saved), vst2.chunk());

        Plugin other;
        MemoryStream stream(saved);
        ASSERT_EQ(other.component->setState(&stream), kResultOk);
        EXPECT_EQ(other.state(), saved);
        Plugin fromVst2;
        MemoryStream chunk(vst2.chunk());
        ASSERT_EQ(fromVst2.component->setState(&chunk), kResultOk);
        Vst2Effect otherVst2;
        otherVst2.load(chunkOf(saved));
        for (VstInt32 i = 0; i < 5; ++i) {
            EXPECT_EQ(fromVst2.controller->getParamNormalized(static_cast<ParamID>(i)),
                      static_cast<double>(otherVst2.get(i)));
        }
        EXPECT_EQ(fromVst2.state(), joined(chunkOf(saved), switches(false, false)));
    }
}

TEST(State, LoadingClampsEachValueAsTheVst2EffectDoes) {
    Plugin plugin;
    MemoryStream stream(littleEndianFloats({-0.5f, 2.0f, 0.25f, 1.0f, 0.0f}));
    ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
    EXPECT_EQ(plugin.state(),
              joined(littleEndianFloats({0.0f, 1.0f, 0.25f, 1.0f, 0.0f}), switches(false, false)));
    EXPECT_EQ(plugin.controller->getParamNormalized(2), 0.25);
}

// Ardour hands over its own stream with its header before the state, and one stream per chunk
// on loading; a longer stream holds more than this state.
TEST(State, WritesAndReadsAtTheStreamsPosition) {
    Plugin plugin;
    plugin.controller->setParamNormalized(4, 0.75);
    MemoryStream stream(Bytes(48, 0xEE));
    ASSERT_EQ(stream.seek(48, IBStream::kIBSeekSet, nullptr), kResultOk);
    ASSERT_EQ(plugin.component->getState(&stream), kResultOk);
    ASSERT_EQ(stream.bytes().size(), 76u);
    EXPECT_EQ(Bytes(stream.bytes().begin(), stream.bytes().begin() + 48), Bytes(48, 0xEE));
    const Bytes state(stream.bytes().begin() + 48, stream.bytes().end());
    EXPECT_EQ(state, plugin.state());

    Bytes longer(48, 0x22);
    std::fill(longer.begin(), longer.begin() + 8, 0x11);
    std::copy(state.begin(), state.end(), longer.begin() + 8);
    Plugin other;
    MemoryStream source(longer);
    ASSERT_EQ(source.seek(8, IBStream::kIBSeekSet, nullptr), kResultOk);
    ASSERT_EQ(other.component->setState(&source), kResultOk);
    EXPECT_EQ(source.position(), 36);
    EXPECT_EQ(other.state(), state);
}

TEST(State, ControllerStateIsTheSameStateAndComponentSyncChangesNothing) {
    Plugin plugin;
    plugin.controller->setParamNormalized(0, 0.9);
    MemoryStream saved;
    ASSERT_EQ(plugin.controller->getState(&saved), kResultOk);
    EXPECT_EQ(saved.bytes(), plugin.state());
    MemoryStream other(littleEndianFloats({0.1f, 0.1f, 0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(plugin.controller->setComponentState(&other), kResultOk);
    EXPECT_EQ(plugin.state(), saved.bytes());
}

TEST(State, DeliveredInPiecesIsReadWhole) {
    Plugin plugin;
    const Bytes state =
        joined(littleEndianFloats({0.3f, 0.4f, 0.5f, 0.6f, 0.7f}), switches(true, true));
    MemoryStream stream(state, {.bytesPerRead = 3});
    ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
    EXPECT_EQ(plugin.state(), state);
    EXPECT_EQ(stream.readCalls(), 10);
    EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 1.0);

    // The chunk alone, in pieces: seven reads bring it, the eighth finds the stream's end.
    Plugin old;
    MemoryStream chunk(chunkOf(state), {.bytesPerRead = 3});
    ASSERT_EQ(old.component->setState(&chunk), kResultOk);
    EXPECT_EQ(old.state(), joined(chunkOf(state), switches(false, false)));
    EXPECT_EQ(chunk.readCalls(), 8);
}

struct ShortState {
    std::string name;
    std::size_t size;
    bool followHost;
    bool bypass;
};

void PrintTo(const ShortState& c, std::ostream* os) { *os << c.name; }

class OlderState : public ::testing::TestWithParam<ShortState> {};

// A state that ends after the chunk (every project saved before the switches: Follow host off,
// the free click it played), or within or after Follow host, loads what it holds and leaves the
// rest off; one that holds more than this state reads this state's bytes only.
TEST_P(OlderState, LoadsWhatItHoldsAndLeavesTheRestOff) {
    const Bytes whole =
        joined(littleEndianFloats({0.9f, 0.1f, 0.6f, 1.0f, 0.3f}), switches(true, true));
    Bytes bytes = joined(whole, Bytes(8, 0x3F));
    bytes.resize(GetParam().size);
    Plugin plugin;
    plugin.controller->setParamNormalized(kBypass, 1.0);
    MemoryStream stream(bytes);
    ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
    EXPECT_EQ(plugin.state(),
              joined(chunkOf(whole), switches(GetParam().followHost, GetParam().bypass)));
    EXPECT_EQ(plugin.controller->getParamNormalized(kFollowHost),
              GetParam().followHost ? 1.0 : 0.0);
    EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), GetParam().bypass ? 1.0 : 0.0);
    EXPECT_EQ(stream.position(), static_cast<int64>(std::min<std::size_t>(GetParam().size, 28)));
}

INSTANTIATE_TEST_SUITE_P(Vst3, OlderState,
                         ::testing::Values(ShortState{"ChunkAlone", 20, false, false},
                                           ShortState{"ChunkAndPartOfFollowHost", 22, false, false},
                                           ShortState{"ChunkAndFollowHost", 24, true, false},
                                           ShortState{"ChunkFollowHostAndPartOfBypass", 27, true,
                                                      false},
                                           ShortState{"Whole", 28, true, true},
                                           ShortState{"LaterVersion", 36, true, true}),
                         tw3::test::CaseNames());

TEST(State, BypassSurvivesARoundTrip) {
    Plugin plugin;
    plugin.controller->setParamNormalized(kBypass, 1.0);
    const Bytes saved = plugin.state();
    EXPECT_EQ(Bytes(saved.begin() + 24, saved.end()), littleEndianFloats({1.0f}));
    Plugin other;
    MemoryStream stream(saved);
    ASSERT_EQ(other.controller->setState(&stream), kResultOk);
    EXPECT_EQ(other.controller->getParamNormalized(kBypass), 1.0);
    EXPECT_EQ(other.state(), saved);
}

struct HostileStream {
    std::string name;
    Bytes content;
    MemoryStream::Behaviour behaviour;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const HostileStream& c, std::ostream* os) { *os << c.name; }

class HostileState : public ::testing::TestWithParam<HostileStream> {};

TEST_P(HostileState, ChangesNothingAndReportsAnError) {
    Plugin plugin;
    // 0.75 differs from the 0.9 in kGoodState, so a load that got as far as this value would show.
    plugin.controller->setParamNormalized(1, 0.75);
    const Bytes before = plugin.state();
    MemoryStream stream(GetParam().content, GetParam().behaviour);
    EXPECT_NE(plugin.component->setState(&stream), kResultOk);
    EXPECT_NE(plugin.controller->setState(&stream), kResultOk);
    EXPECT_EQ(plugin.state(), before);
    EXPECT_EQ(plugin.controller->getParamNormalized(1), 0.75);
}

const Bytes kGoodState = littleEndianFloats({0.9f, 0.9f, 0.9f, 0.9f, 0.9f});

// Nineteen bytes is one short of a state; in pieces of 4 it takes four full reads and one of 3
// before the stream runs dry, and the reader has to stop there. The streams with the whole of
// kGoodState hold enough bytes, so only their reads can give them away.
INSTANTIATE_TEST_SUITE_P(
    Vst3, HostileState,
    ::testing::Values(
        HostileStream{"Empty", {}, {}}, HostileStream{"OneByte", {0x3F}, {}},
        HostileStream{"NineteenBytes", Bytes(kGoodState.begin(), kGoodState.end() - 1), {}},
        HostileStream{"NineteenBytesInPieces",
                      Bytes(kGoodState.begin(), kGoodState.end() - 1),
                      {.bytesPerRead = 4}},
        HostileStream{"FailingReads", kGoodState, {.failReads = true}},
        HostileStream{"OverstatedReads", kGoodState, {.overstateReads = true}},
        HostileStream{
            "OverstatedReadsInPieces", kGoodState, {.bytesPerRead = 5, .overstateReads = true}}),
    tw3::test::CaseNames());

TEST(State, NoStreamIsAnInvalidArgument) {
    Plugin plugin;
    EXPECT_EQ(plugin.component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin.component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getState(nullptr), kInvalidArgument);
}

// Unlike a missing stream, which is kInvalidArgument, a stream that refuses or only partly
// confirms the write gives kResultFalse.
TEST(State, AFailingOrShortWriteIsReported) {
    Plugin plugin;
    MemoryStream refusing({}, {.failWrites = true});
    EXPECT_EQ(plugin.component->getState(&refusing), kResultFalse);
    MemoryStream understating({}, {.understateWrites = true});
    EXPECT_EQ(plugin.component->getState(&understating), kResultFalse);
}

// A saved value that is not a number comes back as saved, as from the VST 2 effect, while the
// host is shown, and the engine plays, the initial value.
TEST(State, NotANumberIsKeptButNeverShown) {
    Plugin plugin;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Bytes state = littleEndianFloats({nan, 0.5f, 0.5f, 0.5f, 0.5f});
    MemoryStream stream(state);
    ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
    EXPECT_EQ(chunkOf(plugin.state()), state);
    EXPECT_EQ(plugin.controller->getParamNormalized(0), static_cast<double>(0.2f));
}

}  // namespace
