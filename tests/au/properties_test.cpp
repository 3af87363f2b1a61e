// The properties a host reads and writes, and the errors of requests the unit cannot answer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "au_host/host.h"
#include "case_printing.h"

namespace {

// The parameter is the sample rate in Hz that is set before the unit is initialised.
class TimingAtRate : public ::testing::TestWithParam<Float64> {};

TEST_P(TimingAtRate, LatencyAndTailAreZeroSeconds) {
    HostedUnit unit;
    InputSource input;
    ASSERT_EQ(unit.ConnectInput(input), noErr);
    ASSERT_EQ(unit.SetSampleRate(GetParam()), noErr);
    // One unit goes through both rounds, so the order matters: the first reads the properties
    // before Initialize, the second after it. A host may ask at either time and must get the same
    // answer.
    for (const bool initialised : {false, true}) {
        if (initialised) {
            ASSERT_EQ(unit.Initialize(), noErr);
        }
        // Starting from -1 exposes a read that returns noErr without writing its result, since -1
        // would then fail the comparison with 0.
        Float64 latency = -1.0, tail = -1.0;
        ASSERT_EQ(unit.Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
        ASSERT_EQ(unit.Get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail), noErr);
        EXPECT_EQ(latency, 0.0);
        EXPECT_EQ(tail, 0.0);
        // Negative zero equals 0.0 and would pass the check above; only the sign bit tells them
        // apart.
        EXPECT_FALSE(std::signbit(latency));
    }
}

// Includes a rate so small that 1/rate overflows: zero frames must still read as 0.0, not NaN.
INSTANTIATE_TEST_SUITE_P(Rates, TimingAtRate,
                         ::testing::Values(8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0,
                                           192000.0, 768000.0, 1.0, 4.9406564584124654e-324),
                         tw3::test::CaseNames());

TEST(Properties, TailTimeIsAvailableAndReadOnly) {
    HostedUnit unit;
    UInt32 size = 0;
    // This starts as the opposite of the expected answer, so an unwritten result is noticed.
    Boolean writable = 1;
    ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_TailTime, 0, 0, &size, &writable), noErr);
    EXPECT_EQ(size, sizeof(Float64));
    EXPECT_EQ(writable, 0);
}

TEST(Properties, SupportedChannelsIsOneStereoPair) {
    HostedUnit unit;
    UInt32 size = 0;
    ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_SupportedNumChannels, 0, 0, &size, nullptr),
              noErr);
    ASSERT_EQ(size, sizeof(AUChannelInfo));
    // There is room for two entries, both filled with -9, a value the test does not expect from
    // the unit. The read is offered the size of both, must shrink ioSize to one entry and must
    // leave the second as it was.
    AUChannelInfo table[2] = {{-9, -9}, {-9, -9}};
    UInt32 ioSize = sizeof table;
    ASSERT_EQ(unit.GetProperty(kAudioUnitProperty_SupportedNumChannels, 0, 0, table, &ioSize),
              noErr);
    EXPECT_EQ(ioSize, sizeof(AUChannelInfo));
    // Two in and two out is the only configuration offered, so mono or a differing input and
    // output count is not announced to the host.
    EXPECT_EQ(table[0].inChannels, 2);
    EXPECT_EQ(table[0].outChannels, 2);
    EXPECT_EQ(table[1].inChannels, -9) << "one entry only";
}

TEST(Properties, ParameterValueStringsRefusedForEveryParameterAndScope) {
    HostedUnit unit;
    for (AudioUnitScope scope :
         {kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        // The ids run to 5, one past the last of the five parameters. Even that id must give the
        // property error and not a parameter error, which shows that the property is refused
        // before the id matters.
        for (AudioUnitParameterID id = 0; id <= 5; ++id) {
            UInt32 size = 0;
            EXPECT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_ParameterValueStrings, scope, id,
                                           &size, nullptr),
                      kAudioUnitErr_InvalidProperty);
            CFArrayRef strings = nullptr;
            EXPECT_EQ(unit.Get(kAudioUnitProperty_ParameterValueStrings, scope, id, strings),
                      kAudioUnitErr_InvalidProperty);
            // A host could take a non-null array as its own to release, so a refused read must
            // leave the pointer untouched.
            EXPECT_EQ(strings, nullptr);
        }
    }
}

TEST(Properties, ParameterListNamesTheFiveGlobalParametersInOrder) {
    HostedUnit unit;
    UInt32 size = 0;
    ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, 0, 0, &size, nullptr), noErr);
    // This has to stop the test on a mismatch: the same size is handed to GetProperty below as the
    // capacity of ids, and a larger one would allow writes past the array.
    ASSERT_EQ(size, tw3::kParameterCount * sizeof(AudioUnitParameterID));
    AudioUnitParameterID ids[tw3::kParameterCount] = {};
    ASSERT_EQ(unit.GetProperty(kAudioUnitProperty_ParameterList, 0, 0, ids, &size), noErr);
    // Ids equal their position in the list, 0 to 4, which is why the other tests can address
    // parameters by plain numbers.
    for (AudioUnitParameterID i = 0; i < tw3::kParameterCount; ++i) EXPECT_EQ(ids[i], i);
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        ASSERT_EQ(unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, scope, 0, &size, nullptr),
                  noErr);
        // Input and output scopes are valid but hold no parameters. The answer is success with an
        // empty list, unlike the group scope, which PropertyRefusal expects to be an invalid
        // scope.
        EXPECT_EQ(size, 0u) << "scope " << scope;
    }
}

TEST(Properties, StreamFormatDefaultsToStereoFloatAt44100) {
    HostedUnit unit;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        AudioStreamBasicDescription f{};
        ASSERT_EQ(unit.Get(kAudioUnitProperty_StreamFormat, scope, 0, f), noErr);
        EXPECT_EQ(f.mSampleRate, 44100.0);
        EXPECT_EQ(f.mFormatID, 0x6C70636Du);
        EXPECT_EQ(f.mFormatFlags, 0x29u);
        // Byte counts are for one channel, because in a non-interleaved format each channel has
        // its own buffer: 32 bits make 4 bytes per frame, although there are two channels.
        EXPECT_EQ(f.mBytesPerPacket, 4u);
        EXPECT_EQ(f.mFramesPerPacket, 1u);
        EXPECT_EQ(f.mBytesPerFrame, 4u);
        EXPECT_EQ(f.mChannelsPerFrame, 2u);
        EXPECT_EQ(f.mBitsPerChannel, 32u);
    }
}

// Each case takes a format the unit itself reported and spoils one aspect of it, so the refusal
// can be put down to that aspect. The bus is read again at the end to show that no refused write
// was kept, even in part.
TEST(Properties, OnlyNonInterleavedFloatIsAccepted) {
    HostedUnit unit;
    AudioStreamBasicDescription good{};
    ASSERT_EQ(unit.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, good), noErr);
    struct Bad {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each edits the
        // copy it is given.
        void (*change)(AudioStreamBasicDescription&);
    };
    const Bad cases[] = {
        {"interleaved", [](auto& f) { f.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved; }},
        {"integer",
         [](auto& f) {
             f.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                              kAudioFormatFlagIsNonInterleaved;
         }},
        {"16 bits",
         [](auto& f) {
             // The byte counts follow the bit depth, 16 bits being 2 bytes, so the format agrees
             // with itself and is refused for its depth, not for a contradiction.
             f.mBitsPerChannel = 16;
             f.mBytesPerFrame = f.mBytesPerPacket = 2;
         }},
        {"not PCM", [](auto& f) { f.mFormatID = 0x2E6D7033; }},
        {"no channels", [](auto& f) { f.mChannelsPerFrame = 0; }},
        {"zero rate", [](auto& f) { f.mSampleRate = 0.0; }},
        {"NaN rate", [](auto& f) { f.mSampleRate = std::nan(""); }},
    };
    for (const Bad& c : cases) {
        // A fresh copy for each case keeps one change from carrying over into the next.
        AudioStreamBasicDescription f = good;
        c.change(f);
        EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, f),
                  kAudioUnitErr_FormatNotSupported)
            << c.name;
    }
    AudioStreamBasicDescription now{};
    ASSERT_EQ(unit.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, now), noErr);
    // Comparing the bytes covers every field at once; the structure is one Float64 followed by
    // eight UInt32, 40 bytes with no padding to upset the result.
    EXPECT_EQ(std::memcmp(&now, &good, sizeof now), 0) << "a refused format changed the bus";
}

TEST(Properties, FormatAndSliceSizeAreFixedWhileInitialised) {
    HostedUnit unit;
    InputSource input;
    ASSERT_EQ(unit.ConnectInput(input), noErr);
    UInt32 frames = 0;
    ASSERT_EQ(unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, frames), noErr);
    // The default limit is below the 4096 frames rendered at the end, so that render can succeed
    // only if the larger limit took hold.
    EXPECT_EQ(frames, 1156u);
    // Zero frames and sizes too large to allocate are refused. At 4 bytes a sample, 0x40000000
    // frames come to 2^32 bytes, which wraps to 0 in a 32-bit size.
    for (const UInt32 absurd : {0u, 0x40000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, absurd),
                  kAudioUnitErr_InvalidPropertyValue)
            << absurd << " frames";
    }
    // The limit must be raised before Initialize; afterwards the same kind of write is answered
    // with kAudioUnitErr_Initialized, as the next check shows.
    ASSERT_EQ(unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 4096), noErr);
    ASSERT_EQ(unit.Initialize(), noErr);
    EXPECT_EQ(unit.Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 512),
              kAudioUnitErr_Initialized);
    // A changed rate is refused with a different code from the slice size, so a host cannot treat
    // the two alike.
    EXPECT_EQ(unit.Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, 48000.0),
              kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(unit.Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, 44100.0),
              noErr)
        << "setting the current format is harmless";
    HostBuffers out(2, 4096);
    EXPECT_EQ(unit.RenderAt(0, 4096, out), noErr) << "the larger slice was allocated";
}

TEST(Properties, EffectSwitchesDefaultToProcessingInPlaceWithoutBypass) {
    HostedUnit unit;
    // Both variables start as the opposite of the expected default, so a read that writes nothing
    // fails.
    UInt32 inPlace = 0, bypass = 1;
    ASSERT_EQ(unit.Get(kAudioUnitProperty_InPlaceProcessing, 0, 0, inPlace), noErr);
    ASSERT_EQ(unit.Get(kAudioUnitProperty_BypassEffect, 0, 0, bypass), noErr);
    EXPECT_EQ(inPlace, 1u);
    EXPECT_EQ(bypass, 0u);
    for (AudioUnitPropertyID id :
         {kAudioUnitProperty_InPlaceProcessing, kAudioUnitProperty_BypassEffect}) {
        UInt32 size = 0;
        Boolean writable = 0;
        ASSERT_EQ(unit.GetPropertyInfo(id, 0, 0, &size, &writable), noErr);
        EXPECT_EQ(size, sizeof(UInt32));
        EXPECT_EQ(writable, 1);
    }
}

// One request and the code it must get. The same code is expected from the size query and from the
// read, so the two paths cannot disagree.
struct Refusal {
    const char* name;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
    OSStatus expected;
};

class PropertyRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PropertyRefusal, AnswersWithTheErrorCode) {
    HostedUnit unit;
    const Refusal& r = GetParam();
    UInt32 size = 0;
    EXPECT_EQ(unit.GetPropertyInfo(r.id, r.scope, r.element, &size, nullptr), r.expected);
    unsigned char data[256] = {};
    // GetPropertyInfo may have written to size, so the capacity is set again before the read. The
    // buffer is far larger than needed, which keeps a size error from hiding the expected one.
    size = sizeof data;
    EXPECT_EQ(unit.GetProperty(r.id, r.scope, r.element, data, &size), r.expected);
}

// Each request is wrong in one respect: a property the unit does not answer, a scope the property
// does not have, or an element beyond the single bus. The codes therefore show which part of the
// request was rejected.
INSTANTIATE_TEST_SUITE_P(
    Requests, PropertyRefusal,
    ::testing::Values(
        Refusal{"UnknownProperty", 9999, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty},
        Refusal{"CPULoadNotAnswered", 6, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty},
        Refusal{"LatencyOnInput", kAudioUnitProperty_Latency, kAudioUnitScope_Input, 0,
                kAudioUnitErr_InvalidScope},
        Refusal{"StreamFormatOnGlobal", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Global, 0,
                kAudioUnitErr_InvalidScope},
        Refusal{"StreamFormatOfSecondBus", kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                1, kAudioUnitErr_InvalidElement},
        Refusal{"GroupScope", kAudioUnitProperty_ParameterList, kAudioUnitScope_Group, 0,
                kAudioUnitErr_InvalidScope},
        Refusal{"ClassInfoOnOutput", kAudioUnitProperty_ClassInfo, kAudioUnitScope_Output, 0,
                kAudioUnitErr_InvalidScope}),
    tw3::test::CaseNames());

TEST(Properties, ReadOnlyPropertiesRefuseWrites) {
    HostedUnit unit;
    const Float64 zero = 0.0;
    EXPECT_EQ(unit.Set(kAudioUnitProperty_Latency, 0, 0, zero), kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(unit.Set(kAudioUnitProperty_TailTime, 0, 0, zero), kAudioUnitErr_PropertyNotWritable);
    // UInt64 is 8 bytes while the property's one entry is 4, so the size is wrong as well. The
    // read-only error is the one that must come back.
    EXPECT_EQ(unit.Set<UInt64>(kAudioUnitProperty_SupportedNumChannels, 0, 0, 0),
              kAudioUnitErr_PropertyNotWritable);
    // This property can be written, so here the two-byte value is refused for its size and the
    // code differs from those above.
    EXPECT_EQ(unit.Set<UInt16>(kAudioUnitProperty_MaximumFramesPerSlice, 0, 0, 64),
              kAudioUnitErr_InvalidPropertyValue)
        << "a value of the wrong size";
}

TEST(Properties, ShortReadBufferIsRefused) {
    HostedUnit unit;
    AudioStreamBasicDescription f{};
    // One byte short is the closest failing case: the unit must refuse rather than hand over a
    // truncated format.
    UInt32 size = sizeof f - 1;
    EXPECT_EQ(
        unit.GetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &f, &size),
        kAudio_ParamError);
    // Starting from 0 shows that the reported size was written by the call and is not left over
    // from the refused read.
    size = 0;
    ASSERT_EQ(unit.GetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, nullptr,
                               &size),
              noErr);
    EXPECT_EQ(size, sizeof f) << "a null buffer asks for the size";
}

// The codes separate what is wrong: id 5 is one past the last parameter, element 1 does not exist,
// and scope 7 is unknown. The input scope does exist but owns no parameters, so a request there
// fails on the parameter and not on the scope.
TEST(ComponentRequests, ParameterRequestsCheckScopeElementAndID) {
    HostedUnit unit;
    Float32 v = 0.0f;
    EXPECT_EQ(unit.GetParameter(5, kAudioUnitScope_Global, 0, &v), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.GetParameter(0, kAudioUnitScope_Global, 1, &v), kAudioUnitErr_InvalidElement);
    EXPECT_EQ(unit.GetParameter(0, kAudioUnitScope_Input, 0, &v), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.GetParameter(0, 7, 0, &v), kAudioUnitErr_InvalidScope);
    EXPECT_EQ(unit.SetParameter(5, kAudioUnitScope_Global, 0, 1.0f),
              kAudioUnitErr_InvalidParameter);
    // Values are stored as sent, outside the ranges too.
    ASSERT_EQ(unit.SetParameter(0, kAudioUnitScope_Global, 0, 1.0e9f), noErr);
    EXPECT_EQ(unit.Parameter(0), 1.0e9f);
    ASSERT_EQ(unit.SetParameter(4, kAudioUnitScope_Global, 0, std::nanf("")), noErr);
    EXPECT_TRUE(std::isnan(unit.Parameter(4)));
}

}  // namespace
