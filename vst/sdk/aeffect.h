#pragma once

// The VST 2.4 binary interface: the record a host reads, the call signatures on both sides and the
// numbers passed through them. Plain data and function pointer types only, so a host and a plug-in
// can both include it. The layout must match what existing hosts were compiled against, on 32- and
// 64-bit targets alike; the static_asserts at the end pin every offset.

#include <cstddef>
#include <cstdint>

// Every call across the interface uses the C calling convention; on 32-bit Windows that has to be
// spelt out, since a host may compile with another default. Elsewhere there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;  // pointer-sized: 4 bytes on 32-bit targets, 8 on 64-bit ones

struct AEffect;

// Host -> plug-in and plug-in -> host share one shape: opcode, index, value, pointer, float.
using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The plug-in's entry, exported as VSTPluginMain (and main for old hosts).
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Four characters packed with the first one in the most significant byte ('twh3' -> 0x74776833).
constexpr VstInt32 vstFourCharCode(char a, char b, char c, char d) {
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

inline constexpr VstInt32 kEffectMagic = vstFourCharCode('V', 's', 't', 'P');  // 0x56737450
inline constexpr VstInt32 kVstVersion = 2400;

#if defined(_WIN32)
#pragma pack(push, 8)
#endif

// What the host sees of an effect. The plug-in owns it (it lives inside the effect object) and
// keeps it valid until effClose.
struct AEffect {
    VstInt32 magic;  // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating process, deprecated; kept non-null
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;  // VstAEffectFlags
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;   // latency in frames
    VstInt32 realQualities;  // unused
    VstInt32 offQualities;   // unused
    float ioRatio;           // unused, 1.0
    void* object;            // the plug-in's own object
    void* user;              // free for the host
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// The rectangle of an editor window (effEditGetRect).
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#if defined(_WIN32)
#pragma pack(pop)
#endif

enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in, through AEffect::dispatcher. Numbers marked unused are deprecated; a plug-in
// still has to answer them (with 0).
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,           // unused
    effSetSampleRate = 10,  // opt = rate
    effSetBlockSize = 11,   // value = largest block
    effMainsChanged = 12,   // value 0: suspend, 1: resume
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,   // unused
    effEditMouse = 17,  // unused
    effEditKey = 18,    // unused
    effEditIdle = 19,
    effEditTop = 20,    // unused
    effEditSleep = 21,  // unused
    effIdentify = 22,
    effGetChunk = 23,  // index 0: bank, else program; ptr = void** out; returns the size
    effSetChunk = 24,  // index as above; value = size; ptr = data
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,  // unused
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,    // unused
    effConnectInput = 31,   // unused
    effConnectOutput = 32,  // unused
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,    // unused
    effGetDestinationBuffer = 37,  // unused
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,  // unused
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,  // unused
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,             // unused
    effGetIcon = 54,          // unused
    effSetViewPosition = 55,  // unused
    effGetParameterProperties = 56,
    effKeysRequired = 57,  // unused
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,  // value: VstProcessPrecision
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host, through the audioMasterCallback.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,  // index = parameter, opt = new value
    audioMasterVersion = 1,   // 0 means a host too old to use
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,  // unused
    audioMasterWantMidi = 6,      // unused, still sent by plug-ins that take MIDI
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,  // unused
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,  // unused
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,          // unused
    audioMasterGetNextPlug = 21,              // unused
    audioMasterWillReplaceOrAccumulate = 22,  // unused
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,          // unused
    audioMasterGetOutputSpeakerArrangement = 31,  // unused
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,  // unused
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,   // unused
    audioMasterCloseWindow = 40,  // unused
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,                    // unused
    audioMasterGetChunkFile = 48,                // unused
    audioMasterGetInputSpeakerArrangement = 49,  // unused
};

// Text buffer sizes in characters, the terminating NUL not counted: a buffer of kVstMaxParamStrLen
// holds 8 characters, and a careful writer also puts a NUL at position 8.
enum VstStringConstants : VstInt32 {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

// effGetPlugCategory answers.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12,
};

// effSetProcessPrecision values.
enum VstProcessPrecision : VstInt32 {
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// The layout hosts were compiled against: offsets for 64-bit and 32-bit targets.
namespace vst_layout_check {
constexpr std::size_t at(std::size_t offset64, std::size_t offset32) {
    return sizeof(void*) == 8 ? offset64 : offset32;
}
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "only 32- and 64-bit targets");
static_assert(sizeof(VstIntPtr) == sizeof(void*));
static_assert(offsetof(AEffect, magic) == at(0, 0));
static_assert(offsetof(AEffect, dispatcher) == at(8, 4));
static_assert(offsetof(AEffect, process) == at(16, 8));
static_assert(offsetof(AEffect, setParameter) == at(24, 12));
static_assert(offsetof(AEffect, getParameter) == at(32, 16));
static_assert(offsetof(AEffect, numPrograms) == at(40, 20));
static_assert(offsetof(AEffect, numParams) == at(44, 24));
static_assert(offsetof(AEffect, numInputs) == at(48, 28));
static_assert(offsetof(AEffect, numOutputs) == at(52, 32));
static_assert(offsetof(AEffect, flags) == at(56, 36));
static_assert(offsetof(AEffect, resvd1) == at(64, 40));
static_assert(offsetof(AEffect, resvd2) == at(72, 44));
static_assert(offsetof(AEffect, initialDelay) == at(80, 48));
static_assert(offsetof(AEffect, realQualities) == at(84, 52));
static_assert(offsetof(AEffect, offQualities) == at(88, 56));
static_assert(offsetof(AEffect, ioRatio) == at(92, 60));
static_assert(offsetof(AEffect, object) == at(96, 64));
static_assert(offsetof(AEffect, user) == at(104, 68));
static_assert(offsetof(AEffect, uniqueID) == at(112, 72));
static_assert(offsetof(AEffect, version) == at(116, 76));
static_assert(offsetof(AEffect, processReplacing) == at(120, 80));
static_assert(offsetof(AEffect, processDoubleReplacing) == at(128, 84));
static_assert(offsetof(AEffect, future) == at(136, 88));
static_assert(sizeof(AEffect) == at(192, 144));
static_assert(sizeof(ERect) == 8);
static_assert(kEffectMagic == 0x56737450);
}  // namespace vst_layout_check
