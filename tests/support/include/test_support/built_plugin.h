#pragma once

#include <cstdlib>

namespace tw3::test {

// The plug-in binary a program opens: the one this build made (compiled in by
// tw3_use_built_plugin), unless the environment variable named by the second argument is set and
// not empty, which points the program at another binary (an installed copy, an older build).
inline const char* builtPluginPath(const char* builtPath, const char* overrideVariable) {
    const char* other = overrideVariable != nullptr ? std::getenv(overrideVariable) : nullptr;
    return other != nullptr && other[0] != '\0' ? other : builtPath;
}

}  // namespace tw3::test
