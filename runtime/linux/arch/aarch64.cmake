# aarch64's facts for the build, beside aarch64.hpp, which has those of the
# code (cmake/linux-runtime.cmake reads both).
set(DECIDE_PAGE_SIZE 65536) # the largest of 4, 16 and 64 KiB
set(decide_trap_signal 5) # SIGTRAP, by brk
# Branch target identification and pointer authentication, and the flag that
# compiles an object without them.
set(decide_arch_marks BTI PAC)
set(decide_arch_unmarked -mbranch-protection=none)
