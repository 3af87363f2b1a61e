# Windows i386 (Tockwhirl332.dll), cross-built with mingw-w64 and run under Wine. The SSE2 double
# arithmetic that keeps its samples equal to the 64-bit builds comes from CompilerSettings.cmake.
set(TW3_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
