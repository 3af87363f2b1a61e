/*
 * Answers a plug-in's questions from a HostContext, found through the effect's own resvd1 once
 * attached and through one shared pending pointer before that. The pending pointer has to be set
 * before the plug-in's entry runs, because the entry may already ask.
 */
#include "tools/host_callback.h"

#include <cmath>

namespace tw3::render {
namespace {

HostContext* pendingContext = nullptr;

// Null when the effect is unattached and nothing is pending; the callers then answer 0.
HostContext* contextOf(AEffect* effect) {
    if (effect != nullptr && effect->resvd1 != 0) {
        return reinterpret_cast<HostContext*>(effect->resvd1);
    }
    return pendingContext;
}

}  // namespace

void setPendingHostContext(HostContext* context) { pendingContext = context; }

void attachHostContext(AEffect* effect, HostContext* context) {
    effect->resvd1 = reinterpret_cast<VstIntPtr>(context);
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/,
                                   VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) {
    switch (opcode) {
        case audioMasterVersion: return kHostVstVersion;
        case audioMasterGetSampleRate: {
            const HostContext* context = contextOf(effect);
            // The reply is an integer, so a fractional rate is rounded to the nearest hertz.
            return context != nullptr ? static_cast<VstIntPtr>(std::lround(context->sampleRate))
                                      : 0;
        }
        case audioMasterGetBlockSize: {
            const HostContext* context = contextOf(effect);
            return context != nullptr ? context->blockSize : 0;
        }
        default: return 0;
    }
}

}  // namespace tw3::render
