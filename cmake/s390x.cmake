# Linux s390x (big-endian), built with Debian's g++-s390x-linux-gnu and run through qemu-s390x: cmake --preset s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DECIDE_ARCH_CONDITION "defined(__s390x__)")
set(DECIDE_DEB_ARCH s390x)
set(DECIDE_RPM_ARCH s390x)
set(DECIDE_TRIPLE s390x-linux-gnu)
set(DECIDE_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
