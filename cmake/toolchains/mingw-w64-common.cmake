# What the two mingw-w64 toolchains share; the including file sets TW3_MINGW_TRIPLE and the processor.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix thread model: the -win32 one of GCC 12 has no std::thread or std::mutex, which
# GoogleTest needs.
set(CMAKE_C_COMPILER ${TW3_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW3_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TW3_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TW3_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C++ runtime, libgcc and winpthread into each binary: a plug-in DLL must not need any
# DLL beside it that a Windows machine lacks. -static-libgcc -static-libstdc++ alone still leave
# an import of libwinpthread-1.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine, each build tree in a Wine prefix of its own.
get_filename_component(TW3_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TW3_WINE_RUN} --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
