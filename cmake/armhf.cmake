# Linux armhf (32-bit ARM, hard float), built with Debian's g++-arm-linux-gnueabihf and run through qemu-arm: cmake --preset armhf.
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(DECIDE_ARCH_CONDITION "defined(__arm__) && defined(__ARMEL__) && defined(__ARM_PCS_VFP)")
set(DECIDE_DEB_ARCH armhf)
set(DECIDE_RPM_ARCH armv7hl)
set(DECIDE_TRIPLE arm-linux-gnueabihf)
set(DECIDE_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
