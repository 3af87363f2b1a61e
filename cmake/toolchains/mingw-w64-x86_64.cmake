# Windows x86-64 (Tockwhirl364.dll), cross-built with mingw-w64 and run under Wine.
set(TW3_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
