# Linux aarch64, built with Debian's g++-aarch64-linux-gnu and run through
# qemu-user: cmake --preset aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DECIDE_QEMU qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(DECIDE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DECIDE_QEMU})
endif()
