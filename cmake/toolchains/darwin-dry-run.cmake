# Linux only: a configure-time dry run of the Mac build of the Audio Unit, with no Apple SDK here.
# CMake takes this machine for a Mac, so the Mac branch of au/CMakeLists.txt is what it
# generates: the bundle's layout (Contents/Info.plist, Contents/MacOS/), the Info.plist's keys,
# the exported-symbols list and a bundle link (-bundle, -exported_symbols_list). It compiles
# nothing (there are no Mac system headers or frameworks here) and proves nothing about them,
# signing or auval.
#   cmake -B build/darwin-dry-run -G Ninja --toolchain cmake/toolchains/darwin-dry-run.cmake \
#         -DTW3_AU_DARWIN_DRY_RUN=ON -DTW3_BUILD_TESTS=OFF -DTW3_BUILD_BENCH=OFF \
#         -DTW3_BUILD_TOOLS=OFF -DTW3_BUILD_LV2=OFF
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET arm64-apple-macos11)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_OSX_SYSROOT "")
set(CMAKE_OSX_DEPLOYMENT_TARGET 11.0)
