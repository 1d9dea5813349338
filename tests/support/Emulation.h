// What a test cannot do under qemu's user-mode emulation, where a cross
// build's tests run (the arm64 build on a PC).
#pragma once

namespace emulation {

#if defined(ORVANE_TESTS_UNDER_QEMU)
// Debian 12's qemu refuses clone() with CLONE_PIDFD, which Qt 6 asks for
// whenever the kernel offers pidfds, so QProcess starts no program there.
inline constexpr bool kQProcessStartsPrograms = false;
// qemu runs its own threads, which need the stack limit that a test takes
// away from the program's.
inline constexpr bool kThreadsOutliveAHugeStackLimit = false;
#else
inline constexpr bool kQProcessStartsPrograms = true;
inline constexpr bool kThreadsOutliveAHugeStackLimit = true;
#endif

inline constexpr const char* kWhyNoQProcess = "QProcess cannot start programs under qemu's user-mode emulation";
inline constexpr const char* kWhyNoThreadTest = "qemu's own threads cannot start under a huge stack limit";

}  // namespace emulation
