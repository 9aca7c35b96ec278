# Linux i386, built with Debian's g++-i686-linux-gnu and run through qemu-i386: cmake --preset i686.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DECIDE_ARCH_CONDITION "defined(__i386__)")
set(DECIDE_DEB_ARCH i386)
set(DECIDE_RPM_ARCH i686)
set(DECIDE_TRIPLE i686-linux-gnu)
set(DECIDE_QEMU_NAME qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
