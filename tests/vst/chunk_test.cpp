// The saved state (20 bytes: the five values as little-endian floats) and the program name.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "test_host.h"
#include "test_support/float_bytes.h"

namespace tw3::vsttest {
namespace {

using Bytes = std::vector<unsigned char>;
using tw3::test::littleEndianFloats;

// Asks the effect for its state and copies it out at once, because the effect hands back a pointer
// to its own buffer and a later effGetChunk overwrites what is there. A size of zero or less, or a
// pointer left null, gives an empty vector, which no expected 20-byte chunk equals.
Bytes chunkOf(const Effect& effect, VstInt32 isPreset = 0) {
    void* data = nullptr;
    const VstIntPtr size = effect.dispatch(effGetChunk, isPreset, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
}

// Lets tests compare floats by bit pattern: == calls a NaN unequal to itself and takes -0.0 for
// 0.0, and both differences matter here.
uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The announced size is separate from the vector's length, so a test can claim fewer bytes than it
// passes, or a negative count. The bytes are taken by value because the dispatch needs a pointer
// to non-const data.
VstIntPtr setChunk(const Effect& effect, Bytes bytes, VstIntPtr size, VstInt32 isPreset = 0) {
    return effect.dispatch(effSetChunk, isPreset, size, bytes.data());
}

TEST(Chunk, NewInstanceSavesItsInitialValues) {
    Effect effect;
    // Spelled out as bytes rather than built with littleEndianFloats, so this check of the layout
    // doesn't depend on that helper.
    const Bytes expected = {0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC,
                            0x4C, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(chunkOf(effect, 0), expected);
    EXPECT_EQ(chunkOf(effect, 1), expected);
}

TEST(Chunk, HoldsTheStoredBitsInParameterOrder) {
    Effect effect;
    const float values[5] = {0.1f, 0.9f, 0.333333343f, 0.75f, 1e-20f};
    for (VstInt32 index = 0; index < 5; ++index) effect.setParameter(index, values[index]);
    EXPECT_EQ(chunkOf(effect),
              littleEndianFloats({values[0], values[1], values[2], values[3], values[4]}));
}

TEST(Chunk, RoundTripRestoresEveryBit) {
    Effect source;
    // Values that coarse rounding would change: 0.99999994f is the largest float below 1, and
    // would come back as 1 if saved with too few digits.
    const float values[5] = {0.123456789f, 1.0f, 0.0f, 0.5000001f, 0.99999994f};
    for (VstInt32 index = 0; index < 5; ++index) source.setParameter(index, values[index]);
    const Bytes saved = chunkOf(source);
    // Stops the test here on a wrong length, since the load below announces 20 bytes whatever the
    // vector holds.
    ASSERT_EQ(saved.size(), 20u);

    Effect restored;
    EXPECT_EQ(setChunk(restored, saved, 20), 0);
    for (VstInt32 index = 0; index < 5; ++index) {
        EXPECT_EQ(bitsOf(restored.getParameter(index)), bitsOf(values[index])) << index;
    }
    EXPECT_EQ(chunkOf(restored), saved);
}

struct ClampCase {
    float stored;
    float loaded;
};

TEST(Chunk, LoadClampsEachValueAndKeepsNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both infinities clamp like other values out of range. 1e-40f is subnormal and must survive
    // unflushed, while -1e-40f must become positive zero: -0.0f would fail the bit comparison.
    const ClampCase cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f},   {0.25f, 0.25f}, {1.0f, 1.0f},
                               {0.0f, 0.0f},  {-inf, 0.0f},   {inf, 1.0f},    {1e-40f, 1e-40f},
                               {nan, nan},    {-1e-40f, 0.0f}};
    for (const ClampCase& c : cases) {
        // A new instance for each case, so a value left by the case before cannot pass for a
        // loaded one.
        Effect effect;
        EXPECT_EQ(
            setChunk(effect, littleEndianFloats({c.stored, c.stored, c.stored, c.stored, c.stored}),
                     20),
            0);
        for (VstInt32 index = 0; index < 5; ++index) {
            EXPECT_EQ(bitsOf(effect.getParameter(index)), bitsOf(c.loaded))
                << "stored " << c.stored << ", parameter " << index;
        }
    }
}

TEST(Chunk, LoadTakesEachValueToItsOwnParameter) {
    Effect effect;
    EXPECT_EQ(setChunk(effect, littleEndianFloats({-0.5f, 2.0f, 0.25f, 1.0f, 0.0f}), 20), 0);
    const float expected[5] = {0.0f, 1.0f, 0.25f, 1.0f, 0.0f};
    for (VstInt32 index = 0; index < 5; ++index) {
        EXPECT_EQ(bitsOf(effect.getParameter(index)), bitsOf(expected[index])) << index;
    }
}

TEST(Chunk, NotANumberFromAChunkPlaysAsTheInitialValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Effect effect;
    setChunk(effect, littleEndianFloats({nan, nan, nan, nan, nan}), 20);
    HostText display;
    effect.dispatch(effGetParamDisplay, 0, 0, display.data());
    EXPECT_EQ(display.text(), "80");
    EXPECT_EQ(effect.renderDouble(60000), referenceClick(initialSettings(), 44100.0, 60000));
}

TEST(Chunk, OnlyTheFirstTwentyBytesOfALongerChunkAreRead) {
    Effect effect;
    // Seven floats make 28 bytes; the two trailing 0.9f values must leave no trace in the five
    // parameters.
    Bytes bytes = littleEndianFloats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.9f, 0.9f});
    EXPECT_EQ(setChunk(effect, bytes, static_cast<VstIntPtr>(bytes.size())), 0);
    EXPECT_EQ(chunkOf(effect), littleEndianFloats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
}

TEST(Chunk, TooShortOrMissingChunkChangesNothing) {
    Effect effect;
    // Moves a parameter off its initial value, so that a failed load which reset the state would
    // show.
    effect.setParameter(0, 0.7f);
    const Bytes before = chunkOf(effect);
    const Bytes full = littleEndianFloats({0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    // The buffer always holds 20 good bytes; only the announced size is wrong. 19 is one byte
    // short, 4 would cover exactly one float and so catches a partial load, and -20 would look
    // huge if taken as unsigned.
    for (VstIntPtr size : {VstIntPtr{19}, VstIntPtr{4}, VstIntPtr{0}, VstIntPtr{-20}}) {
        EXPECT_EQ(setChunk(effect, full, size), 0) << size;
        EXPECT_EQ(chunkOf(effect), before) << "size " << size;
    }
    EXPECT_EQ(effect.dispatch(effSetChunk, 0, 20, nullptr), 0);
    EXPECT_EQ(chunkOf(effect), before);
}

TEST(Chunk, OneBufferHoldsTheLatestChunk) {
    Effect effect;
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(effect.dispatch(effGetChunk, 0, 0, &first), 20);
    effect.setParameter(4, 0.75f);
    ASSERT_EQ(effect.dispatch(effGetChunk, 1, 0, &second), 20);
    EXPECT_EQ(first, second);
    // Read through the first pointer after the second request: it shows the new 0.75f, so a host
    // must copy a chunk before asking again.
    const Bytes held(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + 20);
    EXPECT_EQ(held, littleEndianFloats({0.2f, 0.2f, 0.2f, 0.0f, 0.75f}));
}

TEST(Chunk, LoadLeavesTheRunningClickTrackAlone) {
    // Restoring the values the instance already has must not restart the track.
    Effect effect;
    // One reference runs through both renders and carries its position from the first into the
    // second, so the second comparison expects a track continuing at frame 30000.
    ReferenceEngine reference;
    EXPECT_EQ(effect.renderDouble(30000), reference.render(initialSettings(), 44100.0, 30000));
    setChunk(effect, littleEndianFloats({0.2f, 0.2f, 0.2f, 0.0f, 0.5f}), 20);
    EXPECT_EQ(effect.renderDouble(30000), reference.render(initialSettings(), 44100.0, 30000));
}

TEST(ProgramName, DefaultAfterConstruction) {
    Effect effect;
    HostText name;
    effect.dispatch(effGetProgramName, 0, 0, name.data());
    EXPECT_TRUE(name.writtenLimited("Default", 24)) << name.text();
}

TEST(ProgramName, KeepsAtMostTwentyFourCharacters) {
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {{"Groove", "Groove"},
                          {"", ""},
                          {"exactly twenty-four char", "exactly twenty-four char"},
                          {"a name of thirty characters..", "a name of thirty charact"},
                          {std::string(200, 'x'), std::string(24, 'x')}};
    // One instance serves all cases in order, so the empty name must also replace "Groove" rather
    // than be ignored.
    Effect effect;
    for (const Case& c : cases) {
        std::string given = c.given;
        effect.dispatch(effSetProgramName, 0, 0, given.data());
        HostText name;
        effect.dispatch(effGetProgramName, 0, 0, name.data());
        EXPECT_TRUE(name.writtenLimited(c.kept, 24)) << c.given << " -> " << name.text();
    }
}

TEST(ProgramName, IsNotPartOfTheChunk) {
    Effect effect;
    std::string given = "Live set";
    effect.dispatch(effSetProgramName, 0, 0, given.data());
    const Bytes chunk = chunkOf(effect);
    EXPECT_EQ(chunk.size(), 20u);
    // Loading other values must leave the name as it was, just as setting the name left the chunk
    // at 20 bytes.
    setChunk(effect, littleEndianFloats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}), 20);
    HostText name;
    effect.dispatch(effGetProgramName, 0, 0, name.data());
    EXPECT_EQ(name.text(), "Live set");
}

}  // namespace
}  // namespace tw3::vsttest
