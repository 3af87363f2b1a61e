#pragma once

// Who the plug-in is to a VST 3 host. The class ID is made the way a VST 3 successor of a VST 2
// effect takes its ID: "VST", the VST 2 unique ID "twh3", then the first nine letters of the
// lower-cased name. Hosts show it as 32 hex digits, 5653547477683374 6F636B776869726C.

#include "unknown.h"

namespace tw3::vst3 {

inline constexpr Steinberg::UidBytes kClassId =
    Steinberg::makeUid(0x56535474, 0x77683374, 0x6F636B77, 0x6869726C);

inline constexpr const char* kPluginName = "Tockwhirl3";
inline constexpr const char* kVendor = "larkwisper";
inline constexpr const char* kSubCategories = "Fx|Tools";
inline constexpr const char* kInterfaceVersion = "VST 3.7.14";  // the interfaces' version
inline constexpr const char* kAudioModuleClass = "Audio Module Class";

}  // namespace tw3::vst3
