# Linux only: a dry run of the Mac build of the Audio Unit. clang cross-compiles for x86-64 macOS
# and lld links a Mach-O bundle, against the framework substitutes (there are no Apple frameworks
# or SDK here), unsigned, with Debian's C and C++ library headers standing in for the SDK's (the
# x86-64 ones, so that their machine headers fit the target). It checks what the Mac build's CMake does with the bundle: its layout, the
# Info.plist and PkgInfo, the Mach-O file type and the exported names. It proves nothing about
# the real frameworks, signing or auval.
#   cmake -B build/darwin-dry-run -G Ninja --toolchain cmake/toolchains/darwin-dry-run.cmake \
#         -DTW3_AU_DARWIN_DRY_RUN=ON -DTW3_BUILD_TESTS=OFF -DTW3_BUILD_BENCH=OFF \
#         -DTW3_BUILD_TOOLS=OFF -DTW3_BUILD_LV2=OFF
#   cmake --build build/darwin-dry-run --target tw3_au
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos10.13)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_OSX_SYSROOT "")
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.13)
set(CMAKE_CXX_FLAGS_INIT "-U__APPLE__ -U__MACH__ -D__linux__ -D__gnu_linux__ -D__ELF__ -nostdinc++ -isystem /usr/include/c++/12 -isystem /usr/include/x86_64-linux-gnu/c++/12 -isystem /usr/include/x86_64-linux-gnu -isystem /usr/include")
# No Apple C++ library or system libraries here: the bundle's references to them stay open.
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wl,-undefined,dynamic_lookup")
