#pragma once

// Linux substitute for the system's <MacTypes.h>: the basic integer, float, code and status
// types the Audio Unit interfaces are written in, with the types Apple gives them on 64-bit
// macOS (a 64-bit integer is a long long there, not a long as in <cstdint> here), and noErr as
// the member of an unnamed enumeration it is there. On a Mac the system header is used instead.
typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned int UInt32;
typedef signed int SInt32;
typedef unsigned long long UInt64;
typedef signed long long SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef char* Ptr;
typedef Ptr* Handle;

enum {
    noErr = 0
};
