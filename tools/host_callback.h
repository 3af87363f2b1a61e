#pragma once

// The host's side of the conversation: what a plug-in may ask the host through the callback.

#include "vst/sdk/aeffect.h"

namespace tw3::render {

// What the host tells a plug-in that asks. One per hosted effect; it outlives the effect.
struct HostContext {
    double sampleRate = 48000.0;
    VstInt32 blockSize = 512;
};

inline constexpr VstIntPtr kHostVstVersion = 2400;

// Makes `context` the one that answers for an effect still being created (the plug-in's entry
// asks before the host holds the AEffect) and for every effect attached with attachHostContext.
void setPendingHostContext(HostContext* context);

// Ties an effect to its context through the AEffect's host-reserved field.
void attachHostContext(AEffect* effect, HostContext* context);

// The audioMasterCallback: the VST version 2400, the sample rate and block size of the effect's
// context on request, and 0 for everything else.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt);

}  // namespace tw3::render
