#pragma once

// Linux substitute for <CoreAudio/CoreAudioTypes.h>: stream formats, buffers, time stamps and
// the base error codes as they cross the Audio Unit interfaces. The constants are members of
// unnamed enumerations with the types Apple fixes for them, grouped as Apple groups them: a
// bitwise operation between two groups (the format flags and the native-endian combinations) is
// one between two enumerations, which C++20 deprecates, as on a Mac.
#include <MacTypes.h>

enum : OSStatus {
    kAudio_ParamError = -50,
    kAudio_MemFullError = -108
};

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

enum : AudioFormatID {
    kAudioFormatLinearPCM = 0x6C70636D  // 'lpcm'
};

enum : AudioFormatFlags {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    kAudioFormatFlagsAreAllClear = 0x80000000u
};

enum : AudioFormatFlags {
    kAudioFormatFlagsNativeEndian = 0,  // little-endian hosts
    kAudioFormatFlagsNativeFloatPacked =
        kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked
};

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    // Interleaved stereo Float32 has 8 bytes per frame; non-interleaved, the size covers one
    // channel's buffer and is 4.
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

// A variable-length list: mNumberBuffers entries follow, of which one is declared.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    // Allocate by count, not by sizeof: on LP64 two buffers need 8 + 2 * 16 = 40 bytes, while
    // sizeof gives 24.
    AudioBuffer mBuffers[1];
};

enum SMPTETimeType : UInt32 {
    kSMPTETimeType24 = 0,
    kSMPTETimeType25 = 1,
    kSMPTETimeType30Drop = 2,
    kSMPTETimeType30 = 3
};
typedef UInt32 SMPTETimeFlags;

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    SMPTETimeType mType;
    SMPTETimeFlags mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

typedef UInt32 AudioTimeStampFlags;

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    // A time field counts only if its bit is set here.
    AudioTimeStampFlags mFlags;
    UInt32 mReserved;
};

enum : AudioTimeStampFlags {
    kAudioTimeStampNothingValid = 0,
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
    kAudioTimeStampRateScalarValid = 1u << 2
};
