# Linux riscv64, built with Debian's g++-riscv64-linux-gnu and run through qemu-riscv64: cmake --preset riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DECIDE_ARCH_CONDITION "defined(__riscv) && __riscv_xlen == 64")
set(DECIDE_DEB_ARCH riscv64)
set(DECIDE_RPM_ARCH riscv64)
set(DECIDE_TRIPLE riscv64-linux-gnu)
set(DECIDE_QEMU_NAME qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
