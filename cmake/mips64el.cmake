# Linux mips64el, built with Debian's g++-mips64el-linux-gnuabi64 and run through qemu-mips64el: cmake --preset mips64el.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(DECIDE_ARCH_CONDITION "defined(__mips64) && defined(__MIPSEL__) && _MIPS_SIM == _ABI64")
set(DECIDE_DEB_ARCH mips64el)
set(DECIDE_RPM_ARCH mips64el)
set(DECIDE_TRIPLE mips64el-linux-gnuabi64)
set(DECIDE_QEMU_NAME qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
