# Linux aarch64, built with Debian's g++-aarch64-linux-gnu and run through qemu-aarch64: cmake --preset aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DECIDE_ARCH_CONDITION "defined(__aarch64__) && defined(__AARCH64EL__) && __SIZEOF_POINTER__ == 8")
set(DECIDE_DEB_ARCH arm64)
set(DECIDE_RPM_ARCH aarch64)
set(DECIDE_TRIPLE aarch64-linux-gnu)
set(DECIDE_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
