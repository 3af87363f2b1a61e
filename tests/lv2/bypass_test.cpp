// The host's bypass, the control port designated lv2:enabled: while it is 0 each output carries
// its input bit for bit, in place or in buffers of its own, and the clock stands still; the next
// 1 starts the count afresh, as the activation started it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lv2_harness/lv2_host.h"
#include "test_support/case_name.h"
#include "tests/lv2/render_cases.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

constexpr uint32_t kMaxBlock = 4096;
constexpr uint32_t kBlocks[] = {1024, 1, 333, 4096, 64, 7, 2048};
const ClockSettings kDefaults = settings(120, 4, 4.0, false, 0.5);

// A signal no click could be mistaken for, with the values a copy through arithmetic would
// change: negative zero, subnormals, the largest floats, and a quiet NaN with a payload.
std::vector<float> music(uint32_t frames, uint32_t start, float scale) {
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t n = start + i;
        samples[i] =
            scale * static_cast<float>(std::sin(0.01 * n) * 0.5 + std::sin(0.37 * n) * 0.25);
        switch (n % 97) {
            case 3: samples[i] = -0.0f; break;
            case 5: samples[i] = std::numeric_limits<float>::denorm_min(); break;
            case 7: samples[i] = -std::numeric_limits<float>::max(); break;
            case 11: {
                const uint32_t bits = 0x7fc0'1234u;
                std::memcpy(&samples[i], &bits, sizeof bits);
                break;
            }
            default: break;
        }
    }
    return samples;
}

bool sameBits(const float* a, const std::vector<float>& b) {
    return std::memcmp(a, b.data(), b.size() * sizeof(float)) == 0;
}

enum class Buffers {
    inPlace,   // inputs and outputs share the host's buffers, as Ardour runs plug-ins
    separate,  // each port its own buffer, as jalv and lv2apply run them
};

struct BypassCase {
    std::string name;
    Buffers buffers;
    float disabledValue;  // what the host writes to the port to bypass
};

void PrintTo(const BypassCase& c, std::ostream* os) { *os << c.name; }

class Lv2Bypass : public ::testing::TestWithParam<BypassCase> {};

TEST_P(Lv2Bypass, WhileDisabledEachOutputCarriesItsInputBitForBit) {
    Rig rig(48000.0, kMaxBlock);
    std::vector<float> inLeft(kMaxBlock), inRight(kMaxBlock);
    if (GetParam().buffers == Buffers::separate) {
        rig.instance().connect(ports().inputLeft, inLeft.data());
        rig.instance().connect(ports().inputRight, inRight.data());
    }
    rig.activate();
    for (int block = 0; block < 3; ++block) rig.run(1024);  // a click is sounding
    rig.enabled() = GetParam().disabledValue;
    uint32_t done = 0;
    for (const uint32_t frames : kBlocks) {
        const std::vector<float> left = music(frames, done, 0.8f);
        const std::vector<float> right = music(frames, done + 50, -0.3f);
        float* intoLeft = GetParam().buffers == Buffers::separate ? inLeft.data() : rig.left();
        float* intoRight = GetParam().buffers == Buffers::separate ? inRight.data() : rig.right();
        std::copy(left.begin(), left.end(), intoLeft);
        std::copy(right.begin(), right.end(), intoRight);
        rig.run(frames);
        ASSERT_TRUE(sameBits(rig.left(), left)) << frames << " frames after " << done;
        ASSERT_TRUE(sameBits(rig.right(), right)) << frames << " frames after " << done;
        done += frames;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Lv2Bypass,
    ::testing::Values(BypassCase{"InPlaceAtZero", Buffers::inPlace, 0.0f},
                      BypassCase{"SeparateBuffersAtZero", Buffers::separate, 0.0f},
                      // Toggles are off at 0 and below.
                      BypassCase{"InPlaceBelowZero", Buffers::inPlace, -1.0f},
                      BypassCase{"SeparateBuffersAtMinusInfinity", Buffers::separate,
                                 -std::numeric_limits<float>::infinity()}),
    test::CaseNames());

// Out of bypass the clock plays exactly what the activation played: the count from its start,
// with the same noise, however long it stood and wherever in its bar it stopped.
TEST(Lv2BypassRestart, EnablingAgainPlaysWhatAFreshActivationPlays) {
    for (const uint32_t playedBefore : {1u, 1000u, 37u * 1024u}) {
        Rig rig(44100.0, kMaxBlock);
        ReferenceClock reference(44100.0);
        rig.setControls({133.0f, 6.0f, 8.0f, 1.0f, 0.8f});
        seedResets(71);
        rig.activate();
        seedResets(71);
        reference.reset();
        StereoSamples before, expectedBefore;
        for (uint32_t done = 0; done < playedBefore;) {
            const uint32_t frames = std::min(kMaxBlock, playedBefore - done);
            rig.run(frames);
            before.append(rig.left(), rig.right(), frames);
            reference.render(settings(133, 6, 8.0, true, double{0.8f}), frames, expectedBefore);
            done += frames;
        }
        EXPECT_TRUE(sameSamples(before, expectedBefore)) << playedBefore;

        rig.enabled() = 0.0f;
        for (const uint32_t frames : kBlocks) rig.run(frames);
        rig.enabled() = 1.0f;
        std::srand(999);  // a restart draws nothing: the seeds are the activation's

        ReferenceClock fresh(44100.0);
        seedResets(71);
        fresh.reset();
        StereoSamples after, expectedAfter;
        for (const uint32_t frames : kBlocks) {
            rig.run(frames);
            after.append(rig.left(), rig.right(), frames);
            fresh.render(settings(133, 6, 8.0, true, double{0.8f}), frames, expectedAfter);
        }
        EXPECT_TRUE(sameSamples(after, expectedAfter)) << "after " << playedBefore << " frames";
    }
}

// The port plays what its value says: on above 0, a value that is not a number counts as its
// default (on), and a host that never connects it hears the click.
TEST(Lv2BypassPort, OnAboveZeroAndWhenNotANumberOrUnconnected) {
    struct Value {
        float value;
        bool plays;
    };
    const Value values[] = {{1.0f, true},
                            {0.5f, true},
                            {std::numeric_limits<float>::denorm_min(), true},
                            {std::numeric_limits<float>::infinity(), true},
                            {std::numeric_limits<float>::quiet_NaN(), true},
                            {0.0f, false},
                            {-0.0f, false},
                            {-0.5f, false}};
    for (const Value& v : values) {
        Rig rig(48000.0, 1024);
        ReferenceClock reference(48000.0);
        rig.enabled() = v.value;
        seedResets(81);
        rig.activate();
        seedResets(81);
        reference.reset();
        StereoSamples played, engine;
        const std::vector<float> input = music(1024, 0, 0.5f);
        for (int block = 0; block < 30; ++block) {
            std::copy(input.begin(), input.end(), rig.left());
            std::copy(input.begin(), input.end(), rig.right());
            rig.run(1024);
            played.append(rig.left(), rig.right(), 1024);
            reference.render(kDefaults, 1024, engine);
        }
        if (v.plays) {
            EXPECT_TRUE(sameSamples(played, engine)) << v.value;
        } else {
            EXPECT_TRUE(sameBits(played.left.data() + 29 * 1024, input)) << v.value;
        }
    }

    Rig unconnected(48000.0, 1024);
    ReferenceClock reference(48000.0);
    unconnected.instance().connect(ports().enabled, nullptr);
    seedResets(82);
    unconnected.activate();
    seedResets(82);
    reference.reset();
    StereoSamples played, engine;
    for (int block = 0; block < 30; ++block) {
        unconnected.run(1024);
        played.append(unconnected.left(), unconnected.right(), 1024);
        reference.render(kDefaults, 1024, engine);
    }
    EXPECT_TRUE(sameSamples(played, engine));
}

// Disabled with an input left unconnected, that channel is silent; with an output left
// unconnected, the other still carries its input.
TEST(Lv2BypassPort, UnconnectedInputsGiveSilenceAndUnconnectedOutputsAreLeftAlone) {
    Rig rig(48000.0, 512);
    std::vector<float> right(512), inRight = music(512, 0, 0.7f);
    rig.instance().connect(ports().inputLeft, nullptr);
    rig.instance().connect(ports().inputRight, inRight.data());
    rig.instance().connect(ports().outputRight, right.data());
    rig.activate();
    rig.enabled() = 0.0f;
    std::fill(rig.left(), rig.left() + 512, 0.25f);
    rig.run(512);
    EXPECT_EQ(std::vector<float>(rig.left(), rig.left() + 512), std::vector<float>(512, 0.0f));
    EXPECT_TRUE(sameBits(right.data(), inRight));

    rig.instance().connect(ports().outputRight, nullptr);
    rig.instance().connect(ports().inputLeft, inRight.data());
    rig.run(512);
    EXPECT_TRUE(sameBits(rig.left(), inRight));
    EXPECT_TRUE(sameBits(right.data(), inRight));  // untouched since the last run
}

}  // namespace
}  // namespace tw3::lv2test
