#pragma once

// What a host answers when the plug-in asks it something.

#include <vector>

#include "aeffect.h"

namespace tw3::vsthost {

// A 2.4 host: 2400 to audioMasterVersion, 0 to everything else.
VstIntPtr VSTCALLBACK quietHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                void* ptr, float opt) noexcept;

// The same, keeping every opcode asked in hostRequests().
VstIntPtr VSTCALLBACK recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt) noexcept;

// A host too old to know its version: 0 to everything, every opcode kept in hostRequests().
VstIntPtr VSTCALLBACK recordingHostWithoutVersion(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                  VstIntPtr value, void* ptr, float opt) noexcept;

// The opcodes the recording hosts were asked, oldest first; one list for the whole process.
std::vector<VstInt32>& hostRequests();

}  // namespace tw3::vsthost
