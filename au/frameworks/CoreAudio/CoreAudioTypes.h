/*
 * Describes audio as it passes between host and unit: a stream description gives the sample
 * layout, a buffer list carries the samples, and a time stamp places them in time. The records are
 * plain data shared across binaries, so field order and width are part of the interface. Flag
 * words say how the other fields are to be read.
 */
#pragma once

// Linux substitute for <CoreAudio/CoreAudioTypes.h>: stream formats, buffers, time stamps and
// the base error codes as they cross the Audio Unit interfaces.
#include <MacTypes.h>

inline constexpr OSStatus kAudio_ParamError = -50;
inline constexpr OSStatus kAudio_MemFullError = -108;

using AudioFormatID = UInt32;
using AudioFormatFlags = UInt32;

inline constexpr AudioFormatID kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'

inline constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
inline constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
inline constexpr AudioFormatFlags kAudioFormatFlagIsAlignedHigh = 1u << 4;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonMixable = 1u << 6;
// Says that no format flag applies while keeping the field non-zero, so it differs from a field
// left unfilled.
inline constexpr AudioFormatFlags kAudioFormatFlagsAreAllClear = 0x80000000u;
inline constexpr AudioFormatFlags kAudioFormatFlagsNativeEndian = 0;  // little-endian hosts
// Comes to 1 | 0 | 8 = 9; adding the non-interleaved flag gives 41.
inline constexpr AudioFormatFlags kAudioFormatFlagsNativeFloatPacked =
    kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked;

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

using SMPTETimeType = UInt32;
using SMPTETimeFlags = UInt32;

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

using AudioTimeStampFlags = UInt32;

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

inline constexpr AudioTimeStampFlags kAudioTimeStampSampleTimeValid = 1u << 0;
inline constexpr AudioTimeStampFlags kAudioTimeStampHostTimeValid = 1u << 1;
inline constexpr AudioTimeStampFlags kAudioTimeStampRateScalarValid = 1u << 2;
