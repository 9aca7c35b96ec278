# Linux ppc64el, built with Debian's g++-powerpc64le-linux-gnu and run through qemu-ppc64le: cmake --preset ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(DECIDE_ARCH_CONDITION "defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__")
set(DECIDE_DEB_ARCH ppc64el)
set(DECIDE_RPM_ARCH ppc64le)
set(DECIDE_TRIPLE powerpc64le-linux-gnu)
set(DECIDE_QEMU_NAME qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
