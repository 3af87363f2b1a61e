/*
 * Sets out the binary contract by which a host drives audio processing. The host states its limits
 * in a ProcessSetup, then hands process a ProcessData whose bus arrays lead to the channel
 * buffers. Host and plug-in are built separately, so field order, field widths and method order
 * must stay as they are; the assertions at the end stop the build if a checked offset or size
 * shifts.
 */
#pragma once

// The audio side: bus arrangements, the processing set-up and the process call with its data,
// the host's transport among it.

#include "audio_types.h"
#include "parameter_changes.h"
#include "process_context.h"

namespace Steinberg::Vst {

class IEventList;  // note events; this plug-in has no event bus

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // one bit per channel
    // One pointer under two types: symbolicSampleSize in the enclosing ProcessData decides which
    // to read, channelBuffers32 for kSample32, channelBuffers64 for kSample64.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    // May be 0 when a host only delivers parameter changes; otherwise at most maxSamplesPerBlock.
    int32 numSamples;
    int32 numInputs;  // buses
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) = 0;
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 PLUGIN_API getLatencySamples() = 0;
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;
    virtual uint32 PLUGIN_API getTailSamples() = 0;

    static constexpr UidBytes iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

protected:
    // Protected, so deleting through this interface does not compile; references end through
    // release().
    ~IAudioProcessor() = default;
};

static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
// Three int32 fields end at byte 12; 8-byte alignment pads the double to 16, 4-byte alignment
// leaves it at 12.
static_assert(offsetof(ProcessSetup, sampleRate) == layoutAt(16, 16, 12));
static_assert(sizeof(ProcessSetup) == layoutAt(24, 24, 20));
static_assert(offsetof(AudioBusBuffers, silenceFlags) == layoutAt(8, 8, 4));
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == layoutAt(16, 16, 12));
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == layoutAt(16, 16, 12));
// On 32-bit Windows the 4-byte pointer ends at 20, and the struct's 8-byte alignment rounds the
// size up to 24.
static_assert(sizeof(AudioBusBuffers) == layoutAt(24, 24, 16));
static_assert(offsetof(ProcessData, numOutputs) == 16);
// Five int32 fields end at 20, so only 8-byte pointers need padding, to 24.
static_assert(offsetof(ProcessData, inputs) == layoutAt(24, 20, 20));
static_assert(offsetof(ProcessData, outputs) == layoutAt(32, 24, 24));
static_assert(offsetof(ProcessData, inputParameterChanges) == layoutAt(40, 28, 28));
static_assert(offsetof(ProcessData, outputParameterChanges) == layoutAt(48, 32, 32));
static_assert(offsetof(ProcessData, inputEvents) == layoutAt(56, 36, 36));
static_assert(offsetof(ProcessData, outputEvents) == layoutAt(64, 40, 40));
static_assert(offsetof(ProcessData, processContext) == layoutAt(72, 44, 44));
static_assert(sizeof(ProcessData) == layoutAt(80, 48, 48));

}  // namespace Steinberg::Vst
