/*
 * Checks the saved state's byte layout, what is read back from states of different lengths and
 * with odd switch values, and the names of the count indices. States are written to a byte buffer
 * by writeSavedState, in one test patched in place, and read again by readSavedState, which gives
 * nothing when the 20-byte chunk is incomplete. The follow switch sits at byte 20 and the bypass
 * switch at byte 24, 28 bytes in all.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/count_names.h"
#include "engine/saved_state.h"
#include "test_support/case_name.h"

namespace tw3 {
namespace {

using Bytes = std::array<unsigned char, kSavedStateSize>;

// The writer gets a bare pointer, so the buffer must hold kSavedStateSize bytes.
Bytes bytesOf(const SavedState& state) {
    Bytes bytes{};
    writeSavedState(state, bytes.data());
    return bytes;
}

void putFloat(unsigned char* at, float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    // Shifting the bits, not copying memory, gives little-endian order on any machine: 1.0f is
    // 0x3f800000 and is stored as 00 00 80 3f.
    for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(bits >> (8 * b));
}

TEST(SavedState, StartsWithTheChunkAndEndsWithTheSwitchesAsLittleEndianFloats) {
    // The five values differ and the switches are opposite, so swapped fields would show; each
    // value is exact in binary.
    const SavedState state{{0.25f, 0.5f, 0.75f, 1.0f, 0.125f}, true, false};
    const Bytes bytes = bytesOf(state);

    unsigned char chunk[kChunkSize];
    writeStateChunk(state.clock, chunk);
    EXPECT_TRUE(std::equal(chunk, chunk + kChunkSize, bytes.begin()));
    const unsigned char followOn[4] = {0x00, 0x00, 0x80, 0x3f};  // 1.0f
    const unsigned char bypassOff[4] = {0, 0, 0, 0};
    EXPECT_TRUE(std::equal(followOn, followOn + 4, bytes.begin() + 20));
    EXPECT_TRUE(std::equal(bypassOff, bypassOff + 4, bytes.begin() + 24));

    EXPECT_EQ(readSavedState(bytes.data(), bytes.size()), state);
}

// What a state of each length brings back: the chunk alone (every project saved before the
// switches) leaves both off, a longer one what it reaches, a later version's extra bytes nothing.
struct LengthCase {
    std::string_view name;
    std::size_t size;
    // When false, the two switch fields are not looked at.
    bool loads;
    bool followHost;
    bool bypass;
};

std::string caseNameOf(const LengthCase& c) { return std::string(c.name); }
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class SavedStateLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SavedStateLength, LoadsWhatTheBytesReach) {
    const LengthCase& c = GetParam();
    // The 8 spare bytes keep the 36-byte case inside the buffer.
    std::array<unsigned char, kSavedStateSize + 8> bytes{};
    // Both switches are stored as on, so one that loads as off was not reached by the given size.
    writeSavedState(SavedState{normalisedInitials(), true, true}, bytes.data());
    const auto loaded = readSavedState(bytes.data(), c.size);
    ASSERT_EQ(loaded.has_value(), c.loads);
    if (!loaded) return;
    EXPECT_EQ(loaded->clock, normalisedInitials());
    EXPECT_EQ(loaded->followHost, c.followHost);
    EXPECT_EQ(loaded->bypass, c.bypass);
}

// A switch counts only once all its four bytes are there: 23 bytes leave follow off, 24 bring it
// back.
INSTANTIATE_TEST_SUITE_P(Sizes, SavedStateLength,
                         ::testing::Values(LengthCase{"Empty", 0, false, false, false},
                                           LengthCase{"ShortOfTheChunk", 19, false, false, false},
                                           LengthCase{"ChunkAlone", 20, true, false, false},
                                           LengthCase{"ChunkAndPartOfFollow", 23, true, false,
                                                      false},
                                           LengthCase{"ChunkAndFollow", 24, true, true, false},
                                           LengthCase{"Whole", 28, true, true, true},
                                           LengthCase{"LaterVersion", 36, true, true, true}),
                         test::CaseNames{});

TEST(SavedState, SwitchValuesAHostMayLeaveAnywhereReadAsOnFromOneHalf) {
    Bytes bytes = bytesOf(initialSavedState());
    const struct {
        float stored;
        bool on;
    } cases[] = {{0.0f, false},
                 {0.49f, false},
                 {0.5f, true},
                 {1.0f, true},
                 {-3.0f, false},
                 {7.0f, true},
                 {std::numeric_limits<float>::infinity(), true}};
    for (const auto& c : cases) {
        putFloat(bytes.data() + 24, c.stored);
        EXPECT_EQ(readSavedState(bytes.data(), bytes.size())->bypass, c.on) << c.stored;
    }
    // A stored NaN counts as where a new instance starts.
    putFloat(bytes.data() + 20, std::numeric_limits<float>::quiet_NaN());
    // Each switch falls back to its own initial value, on for follow and off for bypass. This
    // differs from a follow switch whose bytes are absent, which loads as off.
    putFloat(bytes.data() + 24, std::numeric_limits<float>::quiet_NaN());
    const auto loaded = readSavedState(bytes.data(), bytes.size());
    EXPECT_TRUE(loaded->followHost);
    EXPECT_FALSE(loaded->bypass);
}

// A plain number is read as the index, not as the number that opens a name: index 13 is named 11
// (5+5+1), yet 11 alone gives index 11.
TEST(CountNames, EveryNameAndEveryIndexAsAPlainNumberTakeBackTheIndex) {
    for (int32_t index = 0; index <= 32; ++index) {
        EXPECT_EQ(countIndexFromName(countName(index)), index) << countName(index);
        std::string padded = " ";
        padded.append(std::to_string(index)).append(" ");
        EXPECT_EQ(countIndexFromName(padded), index);
    }
    EXPECT_EQ(countName(0), "0 (no downbeat)");
    EXPECT_EQ(countName(3), "3");
    EXPECT_EQ(countName(6), "6 (3+3)");
    EXPECT_EQ(countName(13), "11 (5+5+1)");
    for (const char* text : {"", "33", "-1", "6 (3+2)", "4.0", "six", "6x"})
        EXPECT_EQ(countIndexFromName(text), std::nullopt) << text;
    // Outside 0 to 32 the name is empty, and an empty text is itself refused above, so such an
    // index cannot come back as a valid one.
    EXPECT_EQ(countName(-1), "");
    EXPECT_EQ(countName(33), "");
}

}  // namespace
}  // namespace tw3
