# 64-bit Arm Linux, cross-built with Debian's GCC and run under qemu-user. Here long double is
# IEEE binary128, not the x87 format, so the Audio Unit's 80-bit noise runs in software, as on an
# Apple silicon Mac.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TW3_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${TW3_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TW3_CROSS_TRIPLE}-g++)

# The cross C library lives under /usr/aarch64-linux-gnu; arm64 packages installed through
# multiarch (libplist-dev:arm64) under /usr/lib/aarch64-linux-gnu, which the root "/" reaches.
set(CMAKE_FIND_ROOT_PATH /usr/${TW3_CROSS_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TW3_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Test programs run under user-mode emulation; binfmt need not be set up.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${TW3_CROSS_TRIPLE})
