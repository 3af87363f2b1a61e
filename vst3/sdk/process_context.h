#pragma once

// The host's transport as it hands it to each process call, and the interface through which an
// audio processor says which of its fields it reads.

#include "audio_types.h"

namespace Steinberg::Vst {

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// Each field counts only where its bit in `state` says the host filled it; sampleRate and
// projectTimeSamples always do. Musical positions are in quarter notes.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    uint32 state;
    SampleRate sampleRate;
    int64 projectTimeSamples;
    int64 systemTime;
    int64 continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;  // quarter notes per minute
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

class IProcessContextRequirements : public FUnknown {
public:
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };

    virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;

    static constexpr UidBytes iid = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

protected:
    ~IProcessContextRequirements() = default;
};

// Doubles lie on 8 bytes in 64-bit and 32-bit Windows builds, on 4 in the 32-bit System V ABI.
static_assert(offsetof(ProcessContext, sampleRate) == layoutAt(8, 8, 4));
static_assert(offsetof(ProcessContext, projectTimeSamples) == layoutAt(16, 16, 12));
static_assert(offsetof(ProcessContext, systemTime) == layoutAt(24, 24, 20));
static_assert(offsetof(ProcessContext, continousTimeSamples) == layoutAt(32, 32, 28));
static_assert(offsetof(ProcessContext, projectTimeMusic) == layoutAt(40, 40, 36));
static_assert(offsetof(ProcessContext, barPositionMusic) == layoutAt(48, 48, 44));
static_assert(offsetof(ProcessContext, cycleStartMusic) == layoutAt(56, 56, 52));
static_assert(offsetof(ProcessContext, cycleEndMusic) == layoutAt(64, 64, 60));
static_assert(offsetof(ProcessContext, tempo) == layoutAt(72, 72, 68));
static_assert(offsetof(ProcessContext, timeSigNumerator) == layoutAt(80, 80, 76));
static_assert(offsetof(ProcessContext, timeSigDenominator) == layoutAt(84, 84, 80));
static_assert(offsetof(ProcessContext, chord) == layoutAt(88, 88, 84));
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == layoutAt(92, 92, 88));
static_assert(offsetof(ProcessContext, frameRate) == layoutAt(96, 96, 92));
static_assert(offsetof(ProcessContext, samplesToNextClock) == layoutAt(104, 104, 100));
static_assert(sizeof(ProcessContext) == layoutAt(112, 112, 104));
static_assert(sizeof(Chord) == 4 && sizeof(FrameRate) == 8);

// The interface ID in both byte orders.
#if defined(_WIN32)
static_assert(static_cast<uint8>(IProcessContextRequirements::iid.bytes[0]) == 0x03 &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[3]) == 0x2A &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[4]) == 0x76 &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[7]) == 0x4E &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[8]) == 0x95);
#else
static_assert(static_cast<uint8>(IProcessContextRequirements::iid.bytes[0]) == 0x2A &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[3]) == 0x03 &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[4]) == 0xEF &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[7]) == 0x3D &&
              static_cast<uint8>(IProcessContextRequirements::iid.bytes[8]) == 0x95);
#endif

}  // namespace Steinberg::Vst
