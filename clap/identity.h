#pragma once

// Who the plug-in is to a CLAP host. The ID is what projects keep: it never changes.

namespace tw3::clap {

inline constexpr const char* kPluginId = "com.larkwisper.tockwhirl3";
inline constexpr const char* kPluginName = "Tockwhirl3";
inline constexpr const char* kVendor = "larkwisper";
inline constexpr const char* kUrl = "";
inline constexpr const char* kDescription =
    "A click track: pitched clicks at a tempo, in accented bars, with a triplet shuffle";

}  // namespace tw3::clap
