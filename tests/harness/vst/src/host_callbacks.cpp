/*
 * Answers the plug-in's questions to its host, with or without recording the opcodes. The
 * recording callbacks share one list, which nothing here empties, so a test that counts requests
 * must clear it first.
 */
#include "vst_harness/host_callbacks.h"

namespace tw3::vsthost {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*,
                                float) noexcept {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr VSTCALLBACK recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt) noexcept {
    // Recorded before answering, so the version question is listed too.
    hostRequests().push_back(opcode);
    return quietHost(effect, opcode, index, value, ptr, opt);
}

VstIntPtr VSTCALLBACK recordingHostWithoutVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr,
                                                  void*, float) noexcept {
    hostRequests().push_back(opcode);
    return 0;
}

std::vector<VstInt32>& hostRequests() {
    static std::vector<VstInt32> requests;
    return requests;
}

}  // namespace tw3::vsthost
