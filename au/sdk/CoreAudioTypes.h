/*
 * Lays out the structures a host and a unit exchange by pointer, so field order, widths and total
 * sizes are part of the contract. A stream description says how samples are arranged, buffer lists
 * point to them, and time stamps place them in time. The static asserts stop a build in which a
 * checked size has changed.
 */
#pragma once

// Stream formats, buffers and time stamps as they cross the Audio Unit interfaces.
#include <cstddef>

#include "au/sdk/MacTypes.h"

using AudioFormatID = UInt32;
using AudioFormatFlags = UInt32;

// Equals 0x6C70636D, with the first letter in the top byte.
inline constexpr AudioFormatID kAudioFormatLinearPCM = FourCharCode("lpcm");

inline constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
inline constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
inline constexpr AudioFormatFlags kAudioFormatFlagIsAlignedHigh = 1u << 4;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonMixable = 1u << 6;
inline constexpr AudioFormatFlags kAudioFormatFlagsAreAllClear = 0x80000000u;
inline constexpr AudioFormatFlags kAudioFormatFlagsNativeEndian = 0;  // little-endian hosts
// Comes to 1 | 0 | 8 = 9; adding the non-interleaved bit, 32, gives 41.
inline constexpr AudioFormatFlags kAudioFormatFlagsNativeFloatPacked =
    kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked;

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};
// One 8-byte field and eight 4-byte fields: 8 + 32 = 40, with no padding.
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// Copying this struct copies the pointer, not the samples, and nothing here frees mData.
struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

// A variable-length list: mNumberBuffers entries follow, of which one is declared.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];
};

// Starting from the offset, not from sizeof the list, avoids counting the declared entry twice:
// one buffer gives 8 + 16 = 24 bytes on a 64-bit build.
inline constexpr std::size_t AudioBufferListSize(UInt32 buffers) {
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * buffers;
}

// Entry `index` of a list, which may hold more buffers than the one declared.
inline AudioBuffer& AudioBufferAt(AudioBufferList& list, UInt32 index) {
    // Steps from the start of the list by bytes, then by whole entries, because mBuffers itself is
    // declared with just one element.
    return *(reinterpret_cast<AudioBuffer*>(reinterpret_cast<char*>(&list) +
                                            offsetof(AudioBufferList, mBuffers)) +
             index);
}
inline const AudioBuffer& AudioBufferAt(const AudioBufferList& list, UInt32 index) {
    return *(reinterpret_cast<const AudioBuffer*>(reinterpret_cast<const char*>(&list) +
                                                  offsetof(AudioBufferList, mBuffers)) +
             index);
}

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};
static_assert(sizeof(SMPTETime) == 24);

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};
// Four 8-byte fields, 24 bytes of SMPTE time and two 4-byte fields make 64.
static_assert(sizeof(AudioTimeStamp) == 64);

// These bits go in mFlags and say which fields hold a value; test the bit before reading its
// field.
inline constexpr UInt32 kAudioTimeStampSampleTimeValid = 1u << 0;
inline constexpr UInt32 kAudioTimeStampHostTimeValid = 1u << 1;
