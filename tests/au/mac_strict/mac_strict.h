#pragma once

// Included ahead of every source of the Mac strictness check (tests/au/CMakeLists.txt): the C++
// library as Apple's libc++ offers it to a build for macOS 10.13, the bundle's deployment target.
// There, two parts of the C++ library that build on Linux are refused as unavailable:
//
//   - std::to_chars for floating-point values, available from macOS 13.3 on;
//   - std::filesystem, available from macOS 10.15 on.
//
// The whole standard library is included first, so that no later include sees the names below;
// then each of the two is made an error where a source uses it. Integer std::to_chars, which
// Apple's library has at 10.13, stays usable.

#if !__has_include(<bits/stdc++.h>)
#error "the Mac strictness check includes the whole standard library through <bits/stdc++.h>"
#endif
#include <bits/stdc++.h>

namespace std {

// Every std::to_chars call of the checked sources comes here.
template <typename Value, typename... Format>
to_chars_result tw3_mac_to_chars(char* first, char* last, Value value, Format... format) {
    static_assert(!is_floating_point_v<Value>,
                  "floating-point std::to_chars is in Apple's C++ library from macOS 13.3 on; "
                  "the bundle builds for 10.13");
    return to_chars(first, last, value, format...);
}

}  // namespace std

#define to_chars tw3_mac_to_chars
#define filesystem tw3_mac_filesystem_is_in_apples_cxx_library_from_macos_10_15_on
