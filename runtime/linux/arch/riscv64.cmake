# riscv64's facts for the build, beside riscv64.hpp, which has those of the
# code (cmake/linux-runtime.cmake reads both).
set(decide_trap_signal 5) # SIGTRAP, by ebreak
# What GNU ld's own script needs to put .got inside RELRO.
set(decide_arch_script riscv64.ld)
