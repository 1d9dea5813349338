# Cross-compiling for 64-bit ARM Linux (Debian's arm64) with Debian's cross
# compiler. Libraries come from Debian's arm64 packages installed beside the
# build machine's own (multiarch, /usr/lib/aarch64-linux-gnu); Qt's code
# generators are the build machine's. Test programs run under qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ORVANE_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ORVANE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORVANE_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ORVANE_CROSS_TRIPLE})

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-run)

# pkg-config reads the arm64 packages' files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ORVANE_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
