# Linux x86-64, built with Debian's g++-x86-64-linux-gnu (on an x86-64 machine, its own g++ by that name) and run through qemu-x86_64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DECIDE_ARCH_CONDITION "defined(__x86_64__) && __SIZEOF_POINTER__ == 8")
set(DECIDE_DEB_ARCH amd64)
set(DECIDE_RPM_ARCH x86_64)
set(DECIDE_TRIPLE x86_64-linux-gnu)
set(DECIDE_QEMU_NAME qemu-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
