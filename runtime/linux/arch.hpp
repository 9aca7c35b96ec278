// The linux runtime's architecture: the file of the one being compiled for,
// picked by the compiler's own macros. Each gives, in namespace sys, `call`,
// the system call with its number and up to five arguments, always inlined;
// `r_relative`, the type of its relative relocation; `fixed_page_size`, the
// page size where the architecture has only one, or 0 where the kernel's
// AT_PAGESZ tells; and, for start.cpp, the entry point's DECIDE_LANDING_PAD
// and DECIDE_ENTRY_CODE, which calls decide_start with the stack pointer as
// the kernel left it.
#pragma once

#if defined(__x86_64__)
#include "runtime/linux/arch/x86_64.hpp"
#elif defined(__aarch64__)
#include "runtime/linux/arch/aarch64.hpp"
#elif defined(__riscv) && __riscv_xlen == 64
#include "runtime/linux/arch/riscv64.hpp"
#else
#error "the linux runtime has no code for this architecture: configure with -DDECIDE_RUNTIME=libc"
#endif
