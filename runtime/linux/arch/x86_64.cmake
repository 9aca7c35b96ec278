# x86-64's facts for the build, beside x86_64.hpp, which has those of the code
# (cmake/linux-runtime.cmake reads both).
set(decide_trap_signal 4) # SIGILL, by ud2
# Indirect branch tracking and shadow stack, and the flag that compiles an
# object without them.
set(decide_arch_marks IBT SHSTK)
set(decide_arch_unmarked -fcf-protection=none)
# The compiler would read the canary from thread-local storage, which only
# the C library sets up.
set(decide_arch_flags -mstack-protector-guard=global)
