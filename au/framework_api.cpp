// Every type, constant and function the base classes (sdk/) and the unit take from the Mac
// frameworks, in one list, each with Apple's name, type and signature. The build compiles this
// file against whatever supplies the frameworks: on Linux it checks the substitutes in
// frameworks/, on a Mac the same list checks that the system frameworks have what the code
// expects. Anything the base classes need from a framework is added here first.
#include <AudioToolbox/AudioUnit.h>
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#include <MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

// Exact identity, with no conversion allowed: kIs<UInt32, SInt32> is false although both are 4
// bytes. Function types are compared just as strictly, and noexcept is part of the type, so a
// substitute function declared noexcept would not match the plain signatures listed below.
template <typename Expected, typename Actual>
constexpr bool kIs = std::is_same_v<Expected, Actual>;

// An enumeration of its own (Apple's CF_ENUM with a name) on the fixed type `Underlying`: an
// integer does not convert to it implicitly.
template <typename Enumeration, typename Underlying>
constexpr bool kIsEnumOn =
    std::is_enum_v<Enumeration>&& kIs<Underlying, std::underlying_type_t<Enumeration>>;

// Constants declared as members of unnamed enumerations (Apple's CF_ENUM without a name), so
// that arithmetic across two groups is arithmetic between two enumerations.
template <typename First, typename Second>
constexpr bool kAreOtherEnumerations =
    std::is_enum_v<First>&& std::is_enum_v<Second> && !kIs<First, Second>;

// A constant: its value, and a type that converts to the one Apple gives it without change.
template <typename Type, typename Constant>
constexpr bool Holds(Constant constant, long long value) {
    // Convertibility tests the type and the cast tests the number; both are needed. A scoped
    // enumeration with the right value would fail the first test, since it converts to no integer
    // implicitly. Widening to long long before comparing keeps the sign visible: 0x80000000 held
    // as UInt32 compares as 2147483648, while the same bits in a signed int would compare as
    // -2147483648 and fail.
    return std::is_convertible_v<Constant, Type> && static_cast<long long>(constant) == value;
}

}  // namespace

// ---- <MacTypes.h> -----------------------------------------------------------------------------
static_assert(kIs<UInt8, std::uint8_t> && kIs<SInt16, std::int16_t> && kIs<UInt32, std::uint32_t>);
// The 64-bit types are named as long long and not through <cstdint>. On 64-bit Linux std::uint64_t
// is normally unsigned long, a different type of the same size, and kIs would reject it.
static_assert(kIs<SInt32, std::int32_t> && kIs<UInt64, unsigned long long> &&
              kIs<SInt64, long long>);
// Boolean is a byte and not bool, so the address of a bool cannot be passed where a Boolean*
// out-parameter is expected; such calls need a real Boolean variable.
static_assert(kIs<Float32, float> && kIs<Float64, double> && kIs<Boolean, unsigned char>);
// Only width and sign are tested here, so int or a 4-byte long both pass. The sign matters because
// the error codes are negative numbers.
static_assert(sizeof(OSStatus) == 4 && std::is_signed_v<OSStatus>);
// OSErr is half as wide as OSStatus. It holds -50 and -108, but not every component error below.
static_assert(sizeof(OSErr) == 2 && std::is_signed_v<OSErr>);
// Four characters, one per byte, fill the integer exactly, with the first character in the highest
// byte.
static_assert(kIs<OSType, FourCharCode> && sizeof(FourCharCode) == 4);
// A Handle is a pointer to a pointer, so an object pointer kept as instance storage has to be cast
// on the way in and on the way out.
static_assert(kIs<Handle, char**>);
static_assert(Holds<OSStatus>(noErr, 0));

// ---- <CoreServices/CoreServices.h>: Component Manager and Mac errors ---------------------------
static_assert(Holds<OSErr>(paramErr, -50) && Holds<OSErr>(memFullErr, -108));
// The exported component entry point returns this type, so its full 32 bits reach the caller.
static_assert(kIs<ComponentResult, SInt32>);
// The Component Manager's own requests are negative while the unit's selectors further down start
// at 1, so both kinds can share one signed selector field without colliding.
static_assert(Holds<SInt16>(kComponentOpenSelect, -1) && Holds<SInt16>(kComponentCloseSelect, -2));
static_assert(Holds<SInt16>(kComponentCanDoSelect, -3) &&
              Holds<SInt16>(kComponentVersionSelect, -4));
// These lie near the bottom of the 32-bit range: -2147450879 is 0x80008001. Squeezed into a 16-bit
// OSErr it would become -32767 and no longer compare equal to the constant.
static_assert(Holds<ComponentResult>(badComponentInstance, -2147450879) &&
              Holds<ComponentResult>(badComponentSelector, -2147450878));
// The signed 16-bit selector is what lets negative requests arrive intact. The size field is one
// byte, so it can describe at most 255 bytes of arguments.
static_assert(kIs<UInt8, decltype(ComponentParameters::flags)> &&
              kIs<UInt8, decltype(ComponentParameters::paramSize)> &&
              kIs<SInt16, decltype(ComponentParameters::what)>);
// Two one-byte fields and a two-byte selector end at offset 4. Where long has 8 bytes, 4 bytes of
// padding follow and the arguments start at 8; with a 4-byte long they start at 4 directly. Code
// that reads arguments by position depends on this.
static_assert(offsetof(ComponentParameters, params) == (sizeof(long) == 8 ? 8 : 4));
static_assert(sizeof(ComponentDescription) == 20);
// AudioComponentInstance is checked against the same record pointer further down, so an instance
// opened either way has one type and passes between the two interfaces without a cast.
static_assert(kIs<ComponentInstance, ComponentInstanceRecord*>);
// Deprecated with the whole Component Manager; the unit's entry still calls the first.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
static_assert(kIs<decltype(&SetComponentInstanceStorage), void (*)(ComponentInstance, Handle)>);
static_assert(kIs<decltype(&GetComponentInstanceStorage), Handle (*)(ComponentInstance)>);
#pragma GCC diagnostic pop
// An expression that mixes these two, such as a conditional yielding one or the other, joins two
// enumeration types. C++20 deprecates that arithmetic, so such code should convert one side to
// OSStatus first.
static_assert(kAreOtherEnumerations<decltype(noErr), decltype(memFullErr)>);

// ---- <CoreAudio/CoreAudioTypes.h> -------------------------------------------------------------
static_assert(Holds<OSStatus>(kAudio_ParamError, -50) &&
              Holds<OSStatus>(kAudio_MemFullError, -108));
// The bytes 6C 70 63 6D spell 'lpcm'.
static_assert(Holds<AudioFormatID>(kAudioFormatLinearPCM, 0x6C70636D));
static_assert(kAreOtherEnumerations<decltype(kAudio_ParamError), decltype(noErr)>);
// Combining these two with | is therefore arithmetic between two enumerations, unless one is first
// converted to AudioFormatFlags. The result for packed float, non-interleaved, on a little-endian
// machine is 9 | 32 = 41.
static_assert(kAreOtherEnumerations<decltype(kAudioFormatFlagIsNonInterleaved),
                                    decltype(kAudioFormatFlagsNativeFloatPacked)>);
// Each flag is a single bit of its own, so flags combine with | and are tested with &.
static_assert(Holds<AudioFormatFlags>(kAudioFormatFlagIsFloat, 1) &&
              Holds<AudioFormatFlags>(kAudioFormatFlagIsBigEndian, 2) &&
              Holds<AudioFormatFlags>(kAudioFormatFlagIsSignedInteger, 4) &&
              Holds<AudioFormatFlags>(kAudioFormatFlagIsPacked, 8) &&
              Holds<AudioFormatFlags>(kAudioFormatFlagIsNonInterleaved, 32));
#if defined(__LITTLE_ENDIAN__) || \
    (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
// 9 is float (1) plus packed (8). A big-endian machine would add the byte-order bit (2) and get
// 11, so the check is limited to little-endian targets.
static_assert(Holds<AudioFormatFlags>(kAudioFormatFlagsNativeFloatPacked, 9));
#endif
// An 8-byte sample rate comes first, then eight 4-byte fields: 8 + 8 * 4 = 40. The channel count
// follows five of those fields, at 8 + 5 * 4 = 28.
static_assert(sizeof(AudioStreamBasicDescription) == 40 &&
              offsetof(AudioStreamBasicDescription, mFormatID) == 8 &&
              offsetof(AudioStreamBasicDescription, mChannelsPerFrame) == 28);
// The buffer list is a header followed by a variable number of buffers, so its size must be
// computed from the offset of mBuffers and not from sizeof the list. With 8-byte pointers, two
// buffers need 8 + 2 * 16 = 40 bytes.
static_assert(offsetof(AudioBuffer, mData) == 8 &&
              offsetof(AudioBufferList, mBuffers) == (sizeof(void*) == 8 ? 8 : 4));
// Four 8-byte times take 32 bytes and the SMPTE time 24, which puts the flags at 56; the flags and
// a reserved word complete the 64.
static_assert(sizeof(SMPTETime) == 24 && sizeof(AudioTimeStamp) == 64 &&
              offsetof(AudioTimeStamp, mFlags) == 56);
// The other fields of a time stamp mean something only if their bit is set, so a reader tests this
// one before using the sample time.
static_assert(Holds<UInt32>(kAudioTimeStampSampleTimeValid, 1));

// ---- <CoreFoundation/CoreFoundation.h> --------------------------------------------------------
static_assert(kIs<CFIndex, long> && kIs<CFTypeID, unsigned long> && kIs<CFTypeRef, const void*>);
// A property list has the same type as any other reference, so the compiler cannot tell a
// dictionary from a number. Code that receives one has to compare type IDs at run time before
// casting it.
static_assert(kIs<CFPropertyListRef, CFTypeRef> && kIs<CFStringEncoding, UInt32>);
static_assert(kIsEnumOn<CFNumberType, CFIndex> &&
              kIsEnumOn<decltype(kCFStringEncodingUTF8), CFStringEncoding>);
static_assert(Holds<CFStringEncoding>(kCFStringEncodingUTF8, 0x08000100));
// The code tells Core Foundation how to read the untyped pointer passed beside it, so it must
// agree with the variable: SInt32 with the first, Float32 with the second. Both are 4 bytes, and a
// mix-up would go unnoticed by size.
static_assert(Holds<CFIndex>(kCFNumberSInt32Type, 3) && Holds<CFIndex>(kCFNumberFloat32Type, 5));
static_assert(kIs<decltype(&CFRetain), CFTypeRef (*)(CFTypeRef)>);
// Each reference obtained from a Create function or CFRetain needs one release. On a Mac, passing
// null here crashes, so optional references are tested first.
static_assert(kIs<decltype(&CFRelease), void (*)(CFTypeRef)>);
static_assert(kIs<decltype(&CFGetTypeID), CFTypeID (*)(CFTypeRef)>);
// Type IDs come from function calls and are not constants, so they can be compared but not used as
// case labels.
static_assert(kIs<decltype(&CFStringGetTypeID), CFTypeID (*)()>);
static_assert(kIs<decltype(&CFNumberGetTypeID), CFTypeID (*)()>);
static_assert(kIs<decltype(&CFDataGetTypeID), CFTypeID (*)()>);
static_assert(kIs<decltype(&CFDictionaryGetTypeID), CFTypeID (*)()>);
static_assert(
    kIs<decltype(&CFNumberCreate), CFNumberRef (*)(CFAllocatorRef, CFNumberType, const void*)>);
// The Boolean result has to be looked at: false means the number did not fit the requested type
// exactly, even if an approximation was written.
static_assert(kIs<decltype(&CFNumberGetValue), Boolean (*)(CFNumberRef, CFNumberType, void*)>);
static_assert(kIs<decltype(&CFDataCreate), CFDataRef (*)(CFAllocatorRef, const UInt8*, CFIndex)>);
static_assert(kIs<decltype(&CFDataGetLength), CFIndex (*)(CFDataRef)>);
// The pointer is borrowed from the data object and is valid only while that object lives. The
// bytes carry no terminator, so the length goes with them.
static_assert(kIs<decltype(&CFDataGetBytePtr), const UInt8* (*)(CFDataRef)>);
// The two callback tables decide whether keys and values are retained. With null tables the
// dictionary stores bare pointers, and the caller has to keep the objects alive.
static_assert(
    kIs<decltype(&CFDictionaryCreateMutable),
        CFMutableDictionaryRef (*)(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*)>);
static_assert(kIs<decltype(&CFDictionaryGetCount), CFIndex (*)(CFDictionaryRef)>);
static_assert(kIs<decltype(&CFDictionaryContainsKey), Boolean (*)(CFDictionaryRef, const void*)>);
// The returned value is borrowed, so it is not released by the caller and must be retained to
// outlive the dictionary.
static_assert(kIs<decltype(&CFDictionaryGetValue), const void* (*)(CFDictionaryRef, const void*)>);
static_assert(kIs<decltype(&CFDictionarySetValue),
                  void (*)(CFMutableDictionaryRef, const void*, const void*)>);
// The values parameter is const void** without an inner const, so an array of typed references
// needs a cast.
static_assert(kIs<decltype(&CFArrayCreate),
                  CFArrayRef (*)(CFAllocatorRef, const void**, CFIndex, const CFArrayCallBacks*)>);
// decltype of a variable keeps its const, so the expected type has to include it.
static_assert(kIs<decltype(kCFTypeDictionaryKeyCallBacks), const CFDictionaryKeyCallBacks>);
static_assert(kIs<decltype(CFSTR("")), CFStringRef>);

// ---- <AudioToolbox/AudioComponent.h> ----------------------------------------------------------
static_assert(kIs<AudioComponentInstance, ComponentInstanceRecord*>);
static_assert(sizeof(AudioComponentDescription) == 20);
// The variadic type is only a common carrier. A method is cast to it when handed out and cast back
// to its own prototype before the call, because calling through a mismatched type is undefined.
static_assert(kIs<AudioComponentMethod, OSStatus (*)(void*, ...)>);
static_assert(kIs<decltype(AudioComponentPlugInInterface::Open),
                  OSStatus (*)(void*, AudioComponentInstance)>);
static_assert(kIs<decltype(AudioComponentPlugInInterface::Close), OSStatus (*)(void*)>);
static_assert(
    kIs<decltype(AudioComponentPlugInInterface::Lookup), AudioComponentMethod (*)(SInt16)>);
static_assert(kIs<decltype(AudioComponentPlugInInterface::reserved), void*>);
// Open, Close and Lookup are reached by position, so on a 64-bit machine Lookup must be at 16 in a
// 32-byte block. A plug-in's own data can only follow the block.
static_assert(offsetof(AudioComponentPlugInInterface, Lookup) == 2 * sizeof(void*) &&
              sizeof(AudioComponentPlugInInterface) == 4 * sizeof(void*));
// The type has no noexcept. The exported factories, which do, still convert to it, because that
// conversion is allowed in this direction only.
static_assert(kIs<AudioComponentFactoryFunction,
                  AudioComponentPlugInInterface* (*)(const AudioComponentDescription*)>);
// A unit reads its own description in two steps: from instance to component here, then from
// component to description with the next function.
static_assert(
    kIs<decltype(&AudioComponentInstanceGetComponent), AudioComponent (*)(AudioComponentInstance)>);
static_assert(kIs<decltype(&AudioComponentGetDescription),
                  OSStatus (*)(AudioComponent, AudioComponentDescription*)>);

// ---- <AudioToolbox/AUComponent.h> -------------------------------------------------------------
static_assert(kIs<AudioUnit, AudioComponentInstance>);
static_assert(kIs<AudioUnitPropertyID, UInt32> && kIs<AudioUnitScope, UInt32> &&
              kIs<AudioUnitElement, UInt32> && kIs<AudioUnitParameterID, UInt32> &&
              kIs<AudioUnitParameterValue, Float32> && kIs<AudioUnitRenderActionFlags, UInt32>);
static_assert(Holds<OSType>(kAudioUnitType_Effect, 0x61756678));
static_assert(Holds<AudioUnitScope>(kAudioUnitScope_Global, 0) &&
              Holds<AudioUnitScope>(kAudioUnitScope_Input, 1) &&
              Holds<AudioUnitScope>(kAudioUnitScope_Output, 2) &&
              Holds<AudioUnitScope>(kAudioUnitScope_Group, 3));
// The numbers have gaps (nothing here uses 8, 12 or 13), so a table indexed by selector needs
// empty slots that answer as unsupported.
static_assert(Holds<SInt16>(kAudioUnitInitializeSelect, 1) &&
              Holds<SInt16>(kAudioUnitUninitializeSelect, 2) &&
              Holds<SInt16>(kAudioUnitGetPropertyInfoSelect, 3) &&
              Holds<SInt16>(kAudioUnitGetPropertySelect, 4) &&
              Holds<SInt16>(kAudioUnitSetPropertySelect, 5) &&
              Holds<SInt16>(kAudioUnitGetParameterSelect, 6) &&
              Holds<SInt16>(kAudioUnitSetParameterSelect, 7) &&
              Holds<SInt16>(kAudioUnitResetSelect, 9) &&
              Holds<SInt16>(kAudioUnitAddPropertyListenerSelect, 10) &&
              Holds<SInt16>(kAudioUnitRemovePropertyListenerSelect, 11) &&
              Holds<SInt16>(kAudioUnitRenderSelect, 14) &&
              Holds<SInt16>(kAudioUnitAddRenderNotifySelect, 15) &&
              Holds<SInt16>(kAudioUnitRemoveRenderNotifySelect, 16) &&
              Holds<SInt16>(kAudioUnitScheduleParametersSelect, 17) &&
              Holds<SInt16>(kAudioUnitRemovePropertyListenerWithUserDataSelect, 18));
static_assert(Holds<OSStatus>(kAudioUnitErr_InvalidProperty, -10879) &&
              Holds<OSStatus>(kAudioUnitErr_InvalidParameter, -10878) &&
              Holds<OSStatus>(kAudioUnitErr_InvalidElement, -10877) &&
              Holds<OSStatus>(kAudioUnitErr_NoConnection, -10876) &&
              Holds<OSStatus>(kAudioUnitErr_TooManyFramesToProcess, -10874) &&
              Holds<OSStatus>(kAudioUnitErr_FormatNotSupported, -10868) &&
              Holds<OSStatus>(kAudioUnitErr_Uninitialized, -10867) &&
              Holds<OSStatus>(kAudioUnitErr_InvalidScope, -10866) &&
              Holds<OSStatus>(kAudioUnitErr_PropertyNotWritable, -10865) &&
              Holds<OSStatus>(kAudioUnitErr_InvalidPropertyValue, -10851) &&
              Holds<OSStatus>(kAudioUnitErr_Initialized, -10849));
static_assert(Holds<AudioUnitRenderActionFlags>(kAudioUnitRenderAction_PreRender, 4) &&
              Holds<AudioUnitRenderActionFlags>(kAudioUnitRenderAction_PostRender, 8) &&
              Holds<AudioUnitRenderActionFlags>(kAudioUnitRenderAction_PostRenderError, 256));
static_assert(
    kIs<AURenderCallback, OSStatus (*)(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                       UInt32, UInt32, AudioBufferList*)>);
static_assert(kIs<AudioUnitPropertyListenerProc, void (*)(void*, AudioUnit, AudioUnitPropertyID,
                                                          AudioUnitScope, AudioUnitElement)>);
static_assert(kIsEnumOn<AUParameterEventType, UInt32> &&
              kIs<AUParameterEventType, decltype(AudioUnitParameterEvent::eventType)>);
static_assert(Holds<UInt32>(kParameterEvent_Immediate, 1) &&
              Holds<UInt32>(kParameterEvent_Ramped, 2));
static_assert(kAreOtherEnumerations<decltype(kAudioUnitErr_InvalidProperty), decltype(noErr)>);
// Four 4-byte fields precede the union, whose larger member has four more: 16 + 16 = 32. No
// pointer is involved, so 32-bit and 64-bit builds agree.
static_assert(sizeof(AudioUnitParameterEvent) == 32 &&
              offsetof(AudioUnitParameterEvent, eventValues) == 16);
static_assert(kIs<AudioUnitInitializeProc, OSStatus (*)(void*)> &&
              kIs<AudioUnitUninitializeProc, OSStatus (*)(void*)>);
static_assert(
    kIs<AudioUnitGetPropertyInfoProc, OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope,
                                                   AudioUnitElement, UInt32*, Boolean*)>);
static_assert(kIs<AudioUnitGetPropertyProc, OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope,
                                                         AudioUnitElement, void*, UInt32*)>);
static_assert(kIs<AudioUnitSetPropertyProc, OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope,
                                                         AudioUnitElement, const void*, UInt32)>);
static_assert(kIs<AudioUnitAddPropertyListenerProc,
                  OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*)>);
// Without the user data this form cannot tell two registrations of one procedure apart; the form
// below can.
static_assert(kIs<AudioUnitRemovePropertyListenerProc,
                  OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc)>);
static_assert(kIs<AudioUnitRemovePropertyListenerWithUserDataProc,
                  OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitPropertyListenerProc, void*)>);
static_assert(kIs<AudioUnitAddRenderNotifyProc, OSStatus (*)(void*, AURenderCallback, void*)> &&
              kIs<AudioUnitRemoveRenderNotifyProc, OSStatus (*)(void*, AURenderCallback, void*)>);
static_assert(kIs<AudioUnitScheduleParametersProc,
                  OSStatus (*)(void*, const AudioUnitParameterEvent*, UInt32)>);
static_assert(kIs<AudioUnitResetProc, OSStatus (*)(void*, AudioUnitScope, AudioUnitElement)>);
static_assert(
    kIs<AudioUnitGetParameterProc, OSStatus (*)(void*, AudioUnitParameterID, AudioUnitScope,
                                                AudioUnitElement, AudioUnitParameterValue*)>);
static_assert(kIs<AudioUnitSetParameterProc,
                  OSStatus (*)(void*, AudioUnitParameterID, AudioUnitScope, AudioUnitElement,
                               AudioUnitParameterValue, UInt32)>);
// This has the same parameter types as AURenderCallback, so the compiler accepts one for the
// other, but the first pointer is the plug-in here and the caller's own data there.
static_assert(
    kIs<AudioUnitRenderProc, OSStatus (*)(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                          UInt32, UInt32, AudioBufferList*)>);
static_assert(kIs<decltype(&AudioUnitRender),
                  OSStatus (*)(AudioUnit, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                               UInt32, UInt32, AudioBufferList*)>);

// ---- <AudioToolbox/AudioUnitProperties.h> -----------------------------------------------------
static_assert(Holds<AudioUnitPropertyID>(kAudioUnitProperty_ClassInfo, 0) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_MakeConnection, 1) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_SampleRate, 2) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_ParameterList, 3) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_ParameterInfo, 4) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_StreamFormat, 8) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_ElementCount, 11) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_Latency, 12) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_SupportedNumChannels, 13) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_MaximumFramesPerSlice, 14) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_ParameterValueStrings, 16) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_TailTime, 20) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_BypassEffect, 21) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_LastRenderError, 22) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_SetRenderCallback, 23) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_HostCallbacks, 27) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_InPlaceProcessing, 29) &&
              Holds<AudioUnitPropertyID>(kAudioUnitProperty_PresentPreset, 36));
static_assert(sizeof(AUChannelInfo) == 4 && sizeof(AURenderCallbackStruct) == 2 * sizeof(void*));
static_assert(offsetof(AudioUnitConnection, sourceOutputNumber) == sizeof(void*));
// On 64-bit builds the 4-byte preset number is followed by 4 bytes of padding.
static_assert(offsetof(AUPreset, presetName) == sizeof(void*));
// Five pointers; a host that knows only the first four passes the shorter size.
static_assert(sizeof(HostCallbackInfo) == 5 * sizeof(void*) &&
              offsetof(HostCallbackInfo, transportStateProc2) == 4 * sizeof(void*));
static_assert(
    kIs<decltype(HostCallbackInfo::beatAndTempoProc), OSStatus (*)(void*, Float64*, Float64*)>);
static_assert(kIs<decltype(HostCallbackInfo::musicalTimeLocationProc),
                  OSStatus (*)(void*, UInt32*, Float32*, UInt32*, Float64*)>);
static_assert(kIs<decltype(HostCallbackInfo::transportStateProc),
                  OSStatus (*)(void*, Boolean*, Boolean*, Float64*, Boolean*, Float64*, Float64*)>);
// There is one more Boolean* among the leading arguments than in transportStateProc. Calling one
// through the other's type would shift every later argument by a place.
static_assert(
    kIs<decltype(HostCallbackInfo::transportStateProc2),
        OSStatus (*)(void*, Boolean*, Boolean*, Boolean*, Float64*, Boolean*, Float64*, Float64*)>);
static_assert(kIsEnumOn<AudioUnitParameterUnit, UInt32> &&
              kIs<AudioUnitParameterUnit, decltype(AudioUnitParameterInfo::unit)>);
static_assert(Holds<UInt32>(kAudioUnitParameterUnit_Generic, 0) &&
              Holds<UInt32>(kAudioUnitParameterUnit_Indexed, 1) &&
              Holds<UInt32>(kAudioUnitParameterUnit_CustomUnit, 26));
// The name flags carry ownership: with CFNameRelease set, whoever receives the information
// releases the name string. The writable flag is the top bit and needs an unsigned type to stay
// positive.
static_assert(Holds<UInt32>(kAudioUnitParameterFlag_CFNameRelease, 0x10) &&
              Holds<UInt32>(kAudioUnitParameterFlag_HasCFNameString, 0x08000000) &&
              Holds<UInt32>(kAudioUnitParameterFlag_IsReadable, 0x40000000) &&
              Holds<UInt32>(kAudioUnitParameterFlag_IsWritable, 0x80000000));
#if defined(__LP64__) || defined(_LP64)
// The flags end at 100, and 8-byte pointer alignment rounds the size up to 104. Narrower pointers
// move these offsets, hence the guard.
static_assert(sizeof(AudioUnitParameterInfo) == 104 &&
              offsetof(AudioUnitParameterInfo, unitName) == 56 &&
              offsetof(AudioUnitParameterInfo, cfNameString) == 72 &&
              offsetof(AudioUnitParameterInfo, unit) == 80 &&
              offsetof(AudioUnitParameterInfo, flags) == 96);
#endif
